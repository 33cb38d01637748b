// The output file on POSIX systems. On Linux the temporary file is created
// unnamed (O_TMPFILE) and gets a name only when it is kept, so that nothing
// is left behind however the program ends; where the file system refuses,
// it is a named file that an interruption removes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "files/file_attributes.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/interrupt.h"
#include "files/output_file.h"
#include "files/own_descriptors.h"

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

// Gives a name in `folder` to the file open as `fd` (by its link in
// /proc, which needs no privilege): `name` receives it.
bool NameUnnamed(int fd, const std::string& folder, std::string& name, int& error_number) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + TemporaryName();
        if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            RemoveOnInterrupt(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_number = errno;
    name.clear();
    return false;
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        fd_ = AsStarted(1);
        return true;
    }
    if (const int own = OwnDescriptor(path); own >= 0) {
        if (fcntl(own, F_GETFD) == -1) {
            error = Describe("cannot write", path, errno);
            return false;
        }
        standard_output_ = own == 1;
        fd_ = AsStarted(own);
        return true;
    }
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
    // Opened as '>' opens it, except that nothing is ever created.
    const auto open_direct = [&] {
        route_ = Route::Direct;
        fd_ = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) error = Describe("cannot open", path, errno);
        return fd_ >= 0;
    };
    if (exists && !S_ISREG(status.st_mode)) return open_direct();
    // Permission to write is the file's own, as with '>'.
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = Describe("cannot write", path, errno);
        return false;
    }
    int error_number = 0;
    if (!FinalName(path, target_, error_number)) {
        error = Describe("cannot open", path, error_number);
        return false;
    }
    struct stat final_status {};
    if (exists && lstat(target_.c_str(), &final_status) != 0) {
        // A link in /proc to a file that no longer has a name (an open but
        // deleted file): there is nothing to rename over, so it is written
        // as '>' writes it.
        return open_direct();
    }
    if (exists && StickyFolderForbids(target_, status)) {
        error = CannotReplaceSafely(path, "its folder is sticky, and neither the folder nor the file is yours");
        return false;
    }
    route_ = Route::Replace;
    target_exists_ = exists;
    // A new file gets the permissions that '>' would give it; a replaced
    // one is private until it has the file's own.
    const mode_t mode = exists ? 0600 : 0666;
    const std::string folder = FolderOf(target_, kSeparators);
    fd_ = open(FolderToOpen(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ < 0) {
        const auto held = HoldInterrupts();
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = folder + TemporaryName();
            fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) {
            error_number = errno;
            temporary_.clear();
            finished_ = true;
            error = exists ? CannotReplaceSafely(path, "no temporary file can be made in its folder (" +
                                                           Reason(error_number) + ")")
                           : Describe("cannot create", path, error_number);
            return false;
        }
        RemoveOnInterrupt(temporary_);
    }
    if (exists) attributes_ = TakeAttributes(target_, status);
    return true;
}

bool OutputFile::MoveIntoPlace(std::string& error) {
    int error_number = 0;
    if (attributes_ != nullptr && !GiveAttributes(fd_, *attributes_, error_number)) {
        error = Describe("cannot keep the permissions of", path_, error_number);
        return false;
    }
    if (fsync(fd_) != 0) {
        error = Describe("cannot write", path_, errno);
        return false;
    }
    {
        const auto held = HoldInterrupts();
        if (temporary_.empty() && !NameUnnamed(fd_, FolderOf(target_, kSeparators), temporary_, error_number)) {
            error = Describe(target_exists_ ? "cannot replace" : "cannot create", path_, error_number);
            return false;
        }
    }
    std::string reason;
    if (!CloseFile(std::exchange(fd_, -1), reason)) {
        error = "cannot write " + Quoted(path_) + ": " + reason;
        return false;
    }
    {
        const auto held = HoldInterrupts();
        if (rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = Describe(target_exists_ ? "cannot replace" : "cannot create", path_, errno);
            return false;
        }
        RemoveOnInterrupt("");
        temporary_.clear();
    }
    // The rename survives a crash only once the folder is on disk too. That
    // is done where it can be: a folder the user may write but not read (a
    // drop box) cannot be opened, and some file systems cannot flush a
    // folder (EINVAL).
    const int folder = open(FolderToOpen(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return true;
    const bool flushed = fsync(folder) == 0 || errno == EINVAL;
    error_number = errno;
    close(folder);
    if (!flushed) {
        error = Quoted(path_) + (target_exists_ ? " is replaced" : " is written") +
                ", but its folder cannot be flushed to disk (" + Reason(error_number) +
                "): the file may not survive a crash";
        return false;
    }
    return true;
}

void OutputFile::RemoveTemporary() { unlink(temporary_.c_str()); }
