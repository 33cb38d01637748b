#include "files/windows_files.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "common/quoted.h"
#include "files/windows_text.h"

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(ToUtf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int Descriptor(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length == 0 || !ToUtf8(std::wstring_view(text, length), reason)) {
        reason = "error " + std::to_string(code);
    }
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

std::string Describe(const char* what, const std::string& path, DWORD code) {
    std::string reason;
    if (code == ERROR_ACCESS_DENIED) {
        reason = IsFolder(path) ? "Is a directory" : "Permission denied";
    } else {
        reason = SystemReason(code);
    }
    return std::string(what) + " " + Quoted(path) + ": " + reason;
}
