// File handling on Windows, through the wide API so that any name works.
#include "files/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "common/quoted.h"
#include "files/windows_files.h"
#include "files/windows_text.h"

namespace {

// The volume and file ID of a disk file.
bool Identify(HANDLE handle, FILE_ID_INFO& id) {
    return GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
}

}  // namespace

// A standard descriptor that a Windows program is started without has no
// handle, and no file opened later takes its place: nothing to take up.
void TakeUpStandardStreams() {}
int AsStarted(int fd) { return fd; }

bool OpenInput(const std::string& path, int& fd, std::string& error) {
    if (path == "-") {
        fd = 0;
        return true;
    }
    const HANDLE handle =
        CreateFileW(ToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = Describe("cannot open", path, GetLastError());
        return false;
    }
    fd = Descriptor(handle, _O_RDONLY);
    if (fd < 0) error = "cannot open " + Quoted(path) + ": too many open files";
    return fd >= 0;
}

void CloseInput(int fd) {
    if (fd > 0) _close(fd);
}

long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& reason) {
    DWORD got = 0;
    if (ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(size), &got, nullptr)) return static_cast<long>(got);
    const DWORD code = GetLastError();
    // A pipe whose writer has gone is at its end.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    reason = SystemReason(code);
    return -1;
}

bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& reason,
              bool& broken_pipe) {
    const HANDLE handle = HandleOf(fd);
    while (size > 0) {
        DWORD put = 0;
        const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
        if (!WriteFile(handle, buffer, chunk, &put, nullptr)) {
            const DWORD code = GetLastError();
            broken_pipe =
                code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED;
            reason = SystemReason(code);
            return false;
        }
        buffer += put;
        size -= put;
    }
    return true;
}

bool CloseFile(int fd, std::string& reason) {
    if (_close(fd) == 0) return true;
    reason = "the file could not be closed";
    return false;
}

bool SameRegularFile(int a, int b) {
    FILE_ID_INFO one{};
    FILE_ID_INFO other{};
    if (!Identify(HandleOf(a), one) || !Identify(HandleOf(b), other)) return false;
    if (std::memcmp(&one.FileId, &other.FileId, sizeof one.FileId) != 0) return false;
    if (one.VolumeSerialNumber != 0 && other.VolumeSerialNumber != 0) {
        return one.VolumeSerialNumber == other.VolumeSerialNumber;
    }
    // Wine reports no volume (0) for the standard handles that it passes on
    // from Unix, and file IDs repeat across file systems: one file also has
    // one size and one time of last change.
    FILE_STANDARD_INFO one_size{};
    FILE_STANDARD_INFO other_size{};
    FILE_BASIC_INFO one_times{};
    FILE_BASIC_INFO other_times{};
    return GetFileInformationByHandleEx(HandleOf(a), FileStandardInfo, &one_size, sizeof one_size) &&
           GetFileInformationByHandleEx(HandleOf(b), FileStandardInfo, &other_size, sizeof other_size) &&
           GetFileInformationByHandleEx(HandleOf(a), FileBasicInfo, &one_times, sizeof one_times) &&
           GetFileInformationByHandleEx(HandleOf(b), FileBasicInfo, &other_times, sizeof other_times) &&
           one_size.EndOfFile.QuadPart == other_size.EndOfFile.QuadPart &&
           one_times.ChangeTime.QuadPart == other_times.ChangeTime.QuadPart;
}
