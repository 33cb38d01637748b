#include "files/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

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

// Gives the file exactly the extended attributes the replaced file had, as
// far as the process may set them (another user's security attributes, say,
// are left out, as the owner is): what the new file inherited from its
// folder (a default ACL) goes.
void GiveExtendedAttributes(const FileAttributes& attributes, int fd) {
    ForEachName(AttributeNames(nullptr, fd), [&](const char* name) {
        const bool kept = std::any_of(attributes.extended.begin(), attributes.extended.end(),
                                      [name](const auto& attribute) { return attribute.first == name; });
        if (!kept) fremovexattr(fd, name);
    });
    for (const auto& [name, value] : attributes.extended) {
        fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
}

}  // namespace

std::shared_ptr<const FileAttributes> TakeAttributes(const std::string& path, const struct stat& status) {
    auto attributes = std::make_shared<FileAttributes>();
    attributes->status = status;
    ForEachName(AttributeNames(path.c_str(), -1), [&](const char* name) {
        std::string value(64, '\0');
        for (;;) {
            const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                attributes->extended.emplace_back(name, value);
                return;
            }
            const ssize_t size = errno == ERANGE ? lgetxattr(path.c_str(), name, nullptr, 0) : -1;
            if (size < 0) return;
            value.resize(static_cast<std::size_t>(size));
        }
    });
    return attributes;
}

// The setuid and setgid bits go where the owner could not be kept (setgid
// also where the group could not), so that no one gains another's rights
// through the new file. Given once the data is written: a write by an
// ordinary user clears the setuid and setgid bits, and any write clears a
// file capability.
bool GiveAttributes(int fd, const FileAttributes& attributes, int& error_number) {
    const struct stat& original = attributes.status;
    const bool owner_kept = fchown(fd, original.st_uid, static_cast<gid_t>(-1)) == 0;
    const bool group_kept = fchown(fd, static_cast<uid_t>(-1), original.st_gid) == 0;
    mode_t mode = original.st_mode & 07777;
    if (!owner_kept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!group_kept) mode &= ~static_cast<mode_t>(S_ISGID);
    if (fchmod(fd, mode) != 0) {
        error_number = errno;
        return false;
    }
    GiveExtendedAttributes(attributes, fd);
    return true;
}
