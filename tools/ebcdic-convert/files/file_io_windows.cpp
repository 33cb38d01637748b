// File handling on Windows, through the wide API so that any name works.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "file_io.h"
#include "file_names.h"
#include "interrupt.h"
#include "windows_text.h"

namespace {

constexpr char kSeparators[] = "/\\:";

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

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

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(ToUtf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows refuses to open a folder as a file with "access denied"; both are
// told in the words the POSIX build uses.
std::string Describe(const char* what, const std::string& path, DWORD code) {
    std::string reason;
    if (code == ERROR_ACCESS_DENIED) {
        reason = IsFolder(path) ? "Is a directory" : "Permission denied";
    } else {
        reason = SystemReason(code);
    }
    return std::string(what) + " " + Quoted(path) + ": " + reason;
}

// A C runtime descriptor that owns `handle`; -1 (and the handle closed) when
// none is left.
int Descriptor(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

// `path` in full, in the \\?\ form that lifts the MAX_PATH limit from
// ReplaceFileW and MoveFileExW (a relative name in a deep folder can exceed
// it); `path` as it is where Windows cannot make it full.
std::string FullName(const std::string& path) {
    const std::wstring wide = ToUtf16(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    if (!full.starts_with(L"\\\\?\\")) {
        full = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    }
    std::string name;
    return ToUtf8(full, name) ? name : path;
}

// The name that the open `handle` finally has, symlinks followed, or the
// full form of `path` where Windows cannot tell (Wine, past MAX_PATH).
std::string FinalName(HANDLE handle, const std::string& path) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return FullName(path);
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(length);
    }
    std::string final_name;
    return ToUtf8(name, final_name) ? final_name : FullName(path);
}

// A file marked for deletion goes when its last handle closes, however the
// program ends: killed, or under Wine by a signal it does not pass on.
bool MarkForDeletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool CreateTemporary(OutputFile& output, bool existing, std::string& error) {
    const std::string folder = FolderOf(output.target, kSeparators);
    const auto held = HoldInterrupts();
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = folder + TemporaryName();
        handle = CreateFileW(ToUtf16(output.temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        code = GetLastError();
        if (handle != INVALID_HANDLE_VALUE || (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        output.temporary.clear();
        error = existing ? CannotReplaceSafely(output.path, "no temporary file can be made in its folder (" +
                                                                SystemReason(code) + ")")
                         : Describe("cannot create", output.path, code);
        return false;
    }
    // Marked until it is complete. Deletion is shared too, so that an
    // interruption can remove it where the mark did not take.
    MarkForDeletion(handle, true);
    output.fd = Descriptor(handle, _O_WRONLY);
    if (output.fd < 0) {
        DeleteFileW(ToUtf16(output.temporary).c_str());
        output.temporary.clear();
        error = "cannot create " + Quoted(output.path) + ": too many open files";
        return false;
    }
    RemoveOnInterrupt(output.temporary);
    output.route = OutputRoute::Replace;
    output.target_exists = existing;
    return true;
}

// Puts the temporary file in the target's place. ReplaceFileW keeps the
// replaced file's attributes and security descriptor.
bool MoveIntoPlace(const OutputFile& output, DWORD& code) {
    const std::wstring temporary = ToUtf16(output.temporary);
    const std::wstring target = ToUtf16(output.target);
    if (!output.target_exists) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        code = GetLastError();
        return false;
    }
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
        return true;
    }
    code = GetLastError();
    // The old file is gone already and the new one still has its temporary
    // name: move it.
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    return false;
}

// The volume and file ID of a disk file.
bool Identify(HANDLE handle, FILE_ID_INFO& id) {
    return GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
}

}  // namespace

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

bool OpenOutput(const std::string& path, OutputFile& output, std::string& error) {
    output = OutputFile{};
    output.path = path;
    if (path == "-") return true;
    // Opened for writing, but neither created nor truncated: that tells
    // whether the user may write it and what kind of file it is.
    const HANDLE handle = CreateFileW(ToUtf16(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            error = Describe(code == ERROR_PATH_NOT_FOUND ? "cannot create" : "cannot write", path, code);
            return false;
        }
        output.target = FullName(path);
        return CreateTemporary(output, false, error);
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        output.fd = Descriptor(handle, _O_WRONLY);
        if (output.fd < 0) {
            error = "cannot open " + Quoted(path) + ": too many open files";
            return false;
        }
        output.route = OutputRoute::Direct;
        return true;
    }
    // Windows refuses to open a read-only file for writing, but Wine lets
    // root do it.
    BY_HANDLE_FILE_INFORMATION information{};
    const DWORD attributes =
        GetFileInformationByHandle(handle, &information) ? information.dwFileAttributes : 0;
    output.target = FinalName(handle, path);
    CloseHandle(handle);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = Describe("cannot write", path, ERROR_ACCESS_DENIED);
        return false;
    }
    if (!CreateTemporary(output, true, error)) return false;
    // ReplaceFileW carries these over too, but Wine's does not.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes != 0) {
        SetFileInformationByHandle(HandleOf(output.fd), FileBasicInfo, &basic, sizeof basic);
    }
    return true;
}

bool CommitOutput(OutputFile& output, std::string& error) {
    if (output.route == OutputRoute::StandardOutput) return true;
    if (output.route == OutputRoute::Direct) {
        const int closed = _close(output.fd);
        output.fd = -1;
        if (closed != 0) error = "cannot write " + Quoted(output.path) + ": the file could not be closed";
        return closed == 0;
    }
    if (!FlushFileBuffers(HandleOf(output.fd))) {
        error = Describe("cannot write", output.path, GetLastError());
        DiscardOutput(output);
        return false;
    }
    const auto held = HoldInterrupts();
    // Should the mark not clear, closing removes the file, the move below
    // fails and the target stays as it was.
    MarkForDeletion(HandleOf(output.fd), false);
    _close(output.fd);
    output.fd = -1;
    DWORD code = ERROR_SUCCESS;
    const bool moved = MoveIntoPlace(output, code);
    if (!moved) error = Describe("cannot replace", output.path, code);
    if (!moved && code == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone: the temporary file holds the only copy.
        error += "; the converted data is in " + Quoted(output.temporary);
    } else if (!moved) {
        DeleteFileW(ToUtf16(output.temporary).c_str());
    }
    RemoveOnInterrupt("");
    output.temporary.clear();
    return moved;
}

void DiscardOutput(OutputFile& output) {
    if (output.route == OutputRoute::StandardOutput) return;
    if (output.fd >= 0) _close(output.fd);
    output.fd = -1;
    if (output.route == OutputRoute::Replace && !output.temporary.empty()) {
        const auto held = HoldInterrupts();
        DeleteFileW(ToUtf16(output.temporary).c_str());
        RemoveOnInterrupt("");
        output.temporary.clear();
    }
}
