// File handling on POSIX systems, with Linux's extended attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file_io.h"
#include "file_names.h"
#include "interrupt.h"

namespace {

constexpr char kSeparators[] = "/";

std::string Reason(int error_number) { return std::strerror(error_number); }

std::string Describe(const char* what, const std::string& path, int error_number) {
    return std::string(what) + " " + Quoted(path) + ": " + Reason(error_number);
}

std::string FolderToOpen(const std::string& path) {
    const std::string folder = FolderOf(path, kSeparators);
    return folder.empty() ? "." : folder;
}

// Follows symlinks to the name of the file that `path` finally names, which
// need not exist yet: a dangling link names the file to create.
bool FinalName(const std::string& path, std::string& final_name, int& error_number) {
    final_name = path;
    for (int links = 0; links < 40; ++links) {
        struct stat status {};
        if (lstat(final_name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        // Links in /proc report no size.
        std::vector<char> target(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : PATH_MAX);
        const ssize_t length = readlink(final_name.c_str(), target.data(), target.size());
        if (length < 0) {
            error_number = errno;
            return false;
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        final_name = next.starts_with('/') ? next : FolderOf(final_name, kSeparators) + next;
    }
    error_number = ELOOP;
    return false;
}

// In a sticky folder only the file's owner, the folder's owner or root may
// rename over a file.
bool StickyFolderForbids(const std::string& target, const struct stat& file) {
    struct stat folder {};
    if (stat(FolderToOpen(target).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return false;
    const uid_t user = geteuid();
    return user != 0 && user != file.st_uid && user != folder.st_uid;
}

std::vector<char> AttributeNames(const char* path, int fd) {
    for (;;) {
        const ssize_t size = path != nullptr ? llistxattr(path, nullptr, 0) : flistxattr(fd, nullptr, 0);
        if (size <= 0) return {};
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = path != nullptr ? llistxattr(path, names.data(), names.size())
                                            : flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) return {};
    }
}

// Each name in a list of zero-terminated names.
template <typename Visit>
void ForEachName(const std::vector<char>& names, Visit visit) {
    for (const char* name = names.data(); name < names.data() + names.size(); name += std::strlen(name) + 1) {
        visit(name);
    }
}

}  // namespace

struct ReplacedFile {
    struct stat status {};
    std::vector<std::pair<std::string, std::string>> attributes;  // extended attributes
};

namespace {

// The file's owner, group, mode and extended attributes, as they are when
// the program decides to replace it.
std::shared_ptr<const ReplacedFile> Remember(const std::string& path, const struct stat& status) {
    auto replaced = std::make_shared<ReplacedFile>();
    replaced->status = status;
    ForEachName(AttributeNames(path.c_str(), -1), [&](const char* name) {
        std::string value(64, '\0');
        for (;;) {
            const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                replaced->attributes.emplace_back(name, value);
                return;
            }
            const ssize_t size = errno == ERANGE ? lgetxattr(path.c_str(), name, nullptr, 0) : -1;
            if (size < 0) return;
            value.resize(static_cast<std::size_t>(size));
        }
    });
    return replaced;
}

// Gives the temporary file exactly the extended attributes the replaced file
// had, as far as the process may set them (another user's security
// attributes, say, are left out, as the owner is): what the new file
// inherited from its folder (a default ACL) goes.
void CopyExtendedAttributes(const ReplacedFile& replaced, int fd) {
    ForEachName(AttributeNames(nullptr, fd), [&](const char* name) {
        const bool kept = std::any_of(replaced.attributes.begin(), replaced.attributes.end(),
                                      [name](const auto& attribute) { return attribute.first == name; });
        if (!kept) fremovexattr(fd, name);
    });
    for (const auto& [name, value] : replaced.attributes) {
        fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
}

// Gives the temporary file the replaced file's owner, group, permission bits
// and extended attributes, as far as the process may. The setuid and setgid
// bits go where the owner could not be kept (setgid also where the group
// could not), so that no one gains another's rights through the new file.
// Done once the data is written: a write by an ordinary user clears the
// setuid and setgid bits, and any write clears a file capability.
bool CopyAttributes(int fd, const ReplacedFile& replaced, int& error_number) {
    const struct stat& original = replaced.status;
    const bool owner_kept = fchown(fd, original.st_uid, static_cast<gid_t>(-1)) == 0;
    const bool group_kept = fchown(fd, static_cast<uid_t>(-1), original.st_gid) == 0;
    mode_t mode = original.st_mode & 07777;
    if (!owner_kept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!group_kept) mode &= ~static_cast<mode_t>(S_ISGID);
    if (fchmod(fd, mode) != 0) {
        error_number = errno;
        return false;
    }
    CopyExtendedAttributes(replaced, fd);
    return true;
}

bool CreateTemporary(OutputFile& output, const struct stat* existing, std::string& error) {
    if (existing != nullptr && StickyFolderForbids(output.target, *existing)) {
        error = CannotReplaceSafely(output.path,
                                    "its folder is sticky, and neither the folder nor the file is yours");
        return false;
    }
    const std::string folder = FolderOf(output.target, kSeparators);
    {
        const auto held = HoldInterrupts();
        // A new file gets the permissions that '>' would give it; a replaced
        // one is private until it has the file's own.
        const mode_t mode = existing != nullptr ? 0600 : 0666;
        for (int attempt = 0; attempt < 100; ++attempt) {
            output.temporary = folder + TemporaryName();
            output.fd = open(output.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (output.fd >= 0 || errno != EEXIST) break;
        }
        if (output.fd < 0) {
            const int error_number = errno;
            output.temporary.clear();
            error = existing != nullptr
                        ? CannotReplaceSafely(output.path, "no temporary file can be made in its folder (" +
                                                               Reason(error_number) + ")")
                        : Describe("cannot create", output.path, error_number);
            return false;
        }
        RemoveOnInterrupt(output.temporary);
    }
    output.route = OutputRoute::Replace;
    output.target_exists = existing != nullptr;
    if (existing != nullptr) output.replaced = Remember(output.target, *existing);
    return true;
}

// Opens an existing OUTPUT as '>' opens it, except that nothing is ever
// created, to be written as it is.
bool OpenDirect(const std::string& path, OutputFile& output, std::string& error) {
    output.fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (output.fd < 0) {
        error = Describe("cannot open", path, errno);
        return false;
    }
    output.route = OutputRoute::Direct;
    return true;
}

}  // namespace

bool OpenInput(const std::string& path, int& fd, std::string& error) {
    if (path == "-") {
        fd = 0;
        return true;
    }
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = Describe("cannot open", path, errno);
    return fd >= 0;
}

void CloseInput(int fd) {
    if (fd > 0) close(fd);
}

long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& reason) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        reason = Reason(errno);
        return -1;
    }
}

bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& reason,
              bool& broken_pipe) {
    while (size > 0) {
        const ssize_t put = write(fd, buffer, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            broken_pipe = errno == EPIPE;
            reason = Reason(errno);
            return false;
        }
        buffer += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool WriteText(int fd, std::string_view text, std::string& reason, bool& broken_pipe) {
    return WriteAll(fd, reinterpret_cast<const unsigned char*>(text.data()), text.size(), reason,
                    broken_pipe);
}

void PrintError(const std::string& line) {
    const std::string text = line + "\n";
    std::string reason;
    bool broken_pipe = false;
    WriteText(2, text, reason, broken_pipe);
}

bool SameRegularFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISREG(first.st_mode) &&
           S_ISREG(second.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool OpenOutput(const std::string& path, OutputFile& output, std::string& error) {
    output = OutputFile{};
    output.path = path;
    if (path == "-") return true;
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        error = Describe("cannot open", path, errno);
        return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        error = Describe("cannot write", path, EISDIR);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) return OpenDirect(path, output, error);
    // Permission to write is the file's own, as with '>'.
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = Describe("cannot write", path, errno);
        return false;
    }
    int error_number = 0;
    if (!FinalName(path, output.target, error_number)) {
        error = Describe("cannot open", path, error_number);
        return false;
    }
    struct stat final_status {};
    if (exists && lstat(output.target.c_str(), &final_status) != 0) {
        // A link in /proc to a file that no longer has a name (an open but
        // deleted file): there is nothing to rename over, so it is written
        // as '>' writes it.
        return OpenDirect(path, output, error);
    }
    return CreateTemporary(output, exists ? &status : nullptr, error);
}

bool CommitOutput(OutputFile& output, std::string& error) {
    if (output.route == OutputRoute::StandardOutput) return true;
    if (output.route == OutputRoute::Replace) {
        int error_number = 0;
        if (output.replaced != nullptr && !CopyAttributes(output.fd, *output.replaced, error_number)) {
            error = Describe("cannot keep the permissions of", output.path, error_number);
            DiscardOutput(output);
            return false;
        }
        if (fsync(output.fd) != 0) {
            error = Describe("cannot write", output.path, errno);
            DiscardOutput(output);
            return false;
        }
    }
    const int closed = close(output.fd);
    output.fd = -1;
    if (closed != 0) {
        error = Describe("cannot write", output.path, errno);
        DiscardOutput(output);
        return false;
    }
    if (output.route == OutputRoute::Direct) return true;
    {
        const auto held = HoldInterrupts();
        if (rename(output.temporary.c_str(), output.target.c_str()) != 0) {
            error = Describe("cannot replace", output.path, errno);
            unlink(output.temporary.c_str());
            RemoveOnInterrupt("");
            output.temporary.clear();
            return false;
        }
        RemoveOnInterrupt("");
    }
    // The rename survives a crash only once the folder is on disk too (some
    // file systems cannot flush a folder: EINVAL).
    const int folder = open(FolderToOpen(output.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = folder >= 0 && (fsync(folder) == 0 || errno == EINVAL);
    const int error_number = errno;
    if (folder >= 0) close(folder);
    if (!flushed) {
        error = Quoted(output.path) + " is replaced, but its folder cannot be flushed to disk (" +
                Reason(error_number) + "): the replacement may not survive a crash";
        return false;
    }
    return true;
}

void DiscardOutput(OutputFile& output) {
    if (output.route == OutputRoute::StandardOutput) return;
    if (output.fd >= 0) close(output.fd);
    output.fd = -1;
    if (output.route == OutputRoute::Replace && !output.temporary.empty()) {
        const auto held = HoldInterrupts();
        unlink(output.temporary.c_str());
        RemoveOnInterrupt("");
        output.temporary.clear();
    }
}
