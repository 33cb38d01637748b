// What a replaced file keeps on POSIX systems: its owner, group, permission
// bits and extended attributes (ACLs and file capabilities among them),
// taken when OUTPUT is opened and given to the new file once its data is
// written. (On Windows, ReplaceFileW keeps them.)
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FileAttributes {
    struct stat status {};
    std::vector<std::pair<std::string, std::string>> extended;  // name, value
};

// The attributes of the file `path` (which `status` describes), as they
// are when the program decides to replace it.
std::shared_ptr<const FileAttributes> TakeAttributes(const std::string& path, const struct stat& status);

// Gives the file open as `fd` the owner, group, permission bits and
// extended attributes in `attributes`, as far as the process may. Returns
// false, with errno's value in `error_number`, only when even the
// permission bits cannot be set.
bool GiveAttributes(int fd, const FileAttributes& attributes, int& error_number);
