#include <io.h>
#include <windows.h>

#include "files/stream_info.h"

bool IsTerminal(int fd) { return _isatty(fd) != 0; }

std::optional<std::uint64_t> RegularFileSize(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handle, &size)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}
