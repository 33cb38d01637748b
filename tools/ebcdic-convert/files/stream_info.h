// What ebcdic-convert asks of an open descriptor for --progress. One
// implementation per platform: stream_info_posix.cpp, stream_info_windows.cpp.
#pragma once

#include <cstdint>
#include <optional>

// True when `fd` is a terminal (on Windows, a console or other character
// device).
bool IsTerminal(int fd);

// The size of the regular file open on `fd`; none for pipes, devices and
// the like, whose size says nothing of what they will give.
std::optional<std::uint64_t> RegularFileSize(int fd);
