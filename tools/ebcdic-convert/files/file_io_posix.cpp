// File handling on POSIX systems.
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/own_descriptors.h"
#include "common/quoted.h"

namespace {

// Whether each standard descriptor was open when the program started.
bool standard_open[3] = {true, true, true};

}  // namespace

void TakeUpStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        standard_open[fd] = false;
        // The lowest free descriptor: this one.
        open("/dev/null", O_RDWR);
    }
}

int AsStarted(int fd) { return fd >= 0 && fd < 3 && !standard_open[fd] ? -1 : fd; }

bool OpenInput(const std::string& path, int& fd, std::string& error) {
    if (path == "-") {
        fd = AsStarted(0);
        return true;
    }
    // Opened again, another name for a standard descriptor that was closed
    // would read the /dev/null that took it up: it fails as "-" would.
    if (const int own = OwnDescriptor(path); own >= 0 && AsStarted(own) < 0) {
        fd = -1;
        return true;
    }
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
    return fd >= 0;
}

void CloseInput(int fd) {
    if (fd > 2) close(fd);
}

long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& reason) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        reason = std::strerror(errno);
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
            reason = std::strerror(errno);
            return false;
        }
        buffer += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CloseFile(int fd, std::string& reason) {
    if (close(fd) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool SameRegularFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISREG(first.st_mode) &&
           S_ISREG(second.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
