#include "files/own_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <string_view>

namespace {

bool ReadLink(int folder, const std::string& name, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
    if (length < 0 || static_cast<std::size_t>(length) == sizeof buffer) return false;
    target.assign(buffer, static_cast<std::size_t>(length));
    return true;
}

// `text` as a number of decimal digits only, else -1.
int Number(std::string_view text) {
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digits = !text.empty() && text.front() != '-' && text.front() != '+';
    return digits && error == std::errc() && end == text.data() + text.size() ? number : -1;
}

// Whether `folder`, a name without symlinks, is the descriptor folder of
// process `self` or of one of its threads.
bool IsOwnDescriptorFolder(std::string_view folder, std::string_view self) {
    const std::string process = "/proc/" + std::string(self);
    if (!folder.starts_with(process)) return false;
    folder.remove_prefix(process.size());
    if (folder == "/fd") return true;
    if (!folder.starts_with("/task/") || !folder.ends_with("/fd")) return false;
    folder.remove_prefix(6);
    folder.remove_suffix(3);
    return Number(folder) >= 0;
}

}  // namespace

int OwnDescriptor(const std::string& path) {
    // The process's number as /proc counts it, which in another PID
    // namespace is not getpid().
    std::string self;
    if (!ReadLink(AT_FDCWD, "/proc/self", self)) return -1;
    std::string name = path;
    for (int links = 0; links < 40; ++links) {
        // The kernel resolves the folder part ('.', '..', '//', symlinks);
        // the folder's link in /proc gives its name without them.
        const std::size_t slash = name.find_last_of('/');
        const std::string folder_path = slash == std::string::npos ? "." : name.substr(0, slash + 1);
        const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
        const int folder = open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return -1;
        std::string folder_name;
        const bool named = ReadLink(AT_FDCWD, "/proc/self/fd/" + std::to_string(folder), folder_name);
        struct stat status {};
        std::string target;
        const bool is_link = !last.empty() && fstatat(folder, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISLNK(status.st_mode) && ReadLink(folder, last, target);
        close(folder);
        if (!named) return -1;
        if (IsOwnDescriptorFolder(folder_name, self)) return Number(last);
        if (!is_link) return -1;
        name = target.starts_with('/') ? target : folder_name + "/" + target;
    }
    return -1;
}
