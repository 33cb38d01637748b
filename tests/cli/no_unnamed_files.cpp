// Preloaded into ebcdic-convert by a test: open() refuses O_TMPFILE as a
// file system without unnamed files does, so that the test reaches the
// named temporary file that the converter falls back to.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Open = int (*)(const char*, int, ...);

int Refuse(const char* path, int flags, std::va_list arguments) {
    // A mode follows only when the call creates a file.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = creates ? va_arg(arguments, mode_t) : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const int fd = Refuse(path, flags, arguments);
    va_end(arguments);
    return fd;
}

// The same function under its large-file name (one and the same on 64-bit
// systems).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
