#include "files/console.h"

#include <windows.h>

#include "files/file_io.h"
#include "files/windows_text.h"

bool WriteText(int fd, std::string_view text, std::string& reason, bool& broken_pipe) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return WriteAll(fd, reinterpret_cast<const unsigned char*>(lines.data()), lines.size(), reason,
                    broken_pipe);
}

void PrintError(const std::string& line) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = ToUtf16(line + "\n");
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::string reason;
    bool broken_pipe = false;
    WriteText(2, line + "\n", reason, broken_pipe);
}
