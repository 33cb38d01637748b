#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

std::string SystemReason(int error_number) { return std::strerror(error_number); }

std::string Describe(const std::string& what, const std::string& path, int error_number) {
    return what + " '" + path + "': " + SystemReason(error_number);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(
#if defined(_WIN32)
        "/\\:"
#else
        "/"
#endif
    );
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

bool FlushToDisk(int fd) {
#if defined(_WIN32)
    return _commit(fd) == 0;
#else
    return fsync(fd) == 0;
#endif
}

#if defined(_WIN32)
std::string WindowsReason(DWORD code) {
    char reason[256] = "unknown error";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   reason, sizeof reason, nullptr);
    std::string text = reason;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}
#endif

bool ReplaceFile(const std::string& from, const std::string& to, std::string& error) {
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    error = "cannot replace '" + to + "': " + WindowsReason(GetLastError());
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = Describe("cannot replace", to, errno);
    return false;
#endif
}

// New files get the usual permissions; a replaced file keeps its own.
void MatchPermissions([[maybe_unused]] int fd, [[maybe_unused]] const std::string& path) {
#if !defined(_WIN32)
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
#endif
}

}  // namespace

long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& error) {
    for (;;) {
        const auto got = read(fd, buffer, static_cast<unsigned>(size));
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        error = SystemReason(errno);
        return -1;
    }
}

int OpenInput(const std::string& path, std::string& error) {
    if (path == "-") return 0;
    const int fd = open(path.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) error = Describe("cannot open", path, errno);
    return fd;
}

void CloseInput(int fd) {
    if (fd > 0) close(fd);
}

bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& error,
              bool& broken_pipe) {
    while (size > 0) {
#if defined(_WIN32)
        // WriteFile itself, since the C runtime reports a closed pipe only as
        // EINVAL.
        DWORD put = 0;
        const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
        if (!WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), buffer, chunk, &put, nullptr)) {
            const DWORD reason = GetLastError();
            broken_pipe = reason == ERROR_BROKEN_PIPE || reason == ERROR_NO_DATA ||
                          reason == ERROR_PIPE_NOT_CONNECTED;
            error = WindowsReason(reason);
            return false;
        }
#else
        const auto put = write(fd, buffer, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            broken_pipe = errno == EPIPE;
            error = SystemReason(errno);
            return false;
        }
#endif
        buffer += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CreateOutput(const std::string& path, OutputFile& output, std::string& error) {
    output.path = path;
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = FolderOf(path) + "." + NameOf(path) + ".tmp-" +
                           std::to_string(ProcessId()) + "-" +
                           std::to_string((stamp + static_cast<unsigned>(attempt)) % 1000000);
        output.fd = open(output.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY,
                         S_IREAD | S_IWRITE);
        if (output.fd >= 0) {
            MatchPermissions(output.fd, path);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = Describe("cannot create a file beside", path, errno);
    return false;
}

bool CommitOutput(OutputFile& output, std::string& error) {
    if (!FlushToDisk(output.fd)) {
        error = Describe("cannot write", output.path, errno);
        DiscardOutput(output);
        return false;
    }
    const int closed = close(output.fd);
    output.fd = -1;
    if (closed != 0) {
        error = Describe("cannot write", output.path, errno);
        DiscardOutput(output);
        return false;
    }
    if (!ReplaceFile(output.temporary, output.path, error)) {
        DiscardOutput(output);
        return false;
    }
    return true;
}

void DiscardOutput(OutputFile& output) {
    if (output.fd >= 0) close(output.fd);
    output.fd = -1;
    std::remove(output.temporary.c_str());
}

void UseBinaryStandardStreams() {
#if defined(_WIN32)
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
}
