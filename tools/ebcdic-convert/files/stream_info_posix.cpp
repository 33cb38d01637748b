#include <sys/stat.h>
#include <unistd.h>

#include "files/stream_info.h"

bool IsTerminal(int fd) { return isatty(fd) != 0; }

std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}
