// The output file on Windows. The temporary file is marked for deletion
// until it is complete, so that it goes however the program ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "files/file_io.h"
#include "files/file_names.h"
#include "files/interrupt.h"
#include "files/output_file.h"
#include "files/windows_files.h"
#include "files/windows_text.h"

namespace {

constexpr char kSeparators[] = "/\\:";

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

// Puts the file `from` in the place of `to`. ReplaceFileW keeps the
// replaced file's attributes and security descriptor.
bool MoveFile(const std::string& from, const std::string& to, bool target_exists, DWORD& code) {
    const std::wstring temporary = ToUtf16(from);
    const std::wstring target = ToUtf16(to);
    if (!target_exists) {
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

// Creates the temporary file beside target_, marked for deletion.
bool CreateTemporary(const std::string& target, const std::string& path, bool existing, std::string& temporary,
                     int& fd, std::string& error) {
    const std::string folder = FolderOf(target, kSeparators);
    const auto held = HoldInterrupts();
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + TemporaryName();
        handle = CreateFileW(ToUtf16(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        code = GetLastError();
        if (handle != INVALID_HANDLE_VALUE || (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        temporary.clear();
        error = existing ? CannotReplaceSafely(path, "no temporary file can be made in its folder (" +
                                                         SystemReason(code) + ")")
                         : Describe("cannot create", path, code);
        return false;
    }
    // Marked until it is complete. Deletion is shared too, so that an
    // interruption can remove it where the mark did not take.
    MarkForDeletion(handle, true);
    fd = Descriptor(handle, _O_WRONLY);
    if (fd < 0) {
        DeleteFileW(ToUtf16(temporary).c_str());
        temporary.clear();
        error = "cannot create " + Quoted(path) + ": too many open files";
        return false;
    }
    RemoveOnInterrupt(temporary);
    return true;
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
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
        route_ = Route::Replace;
        target_ = FullName(path);
        if (CreateTemporary(target_, path, false, temporary_, fd_, error)) return true;
        finished_ = true;
        return false;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        route_ = Route::Direct;
        fd_ = Descriptor(handle, _O_WRONLY);
        if (fd_ < 0) error = "cannot open " + Quoted(path) + ": too many open files";
        return fd_ >= 0;
    }
    // Windows refuses to open a read-only file for writing, but Wine lets
    // root do it.
    BY_HANDLE_FILE_INFORMATION information{};
    const DWORD attributes =
        GetFileInformationByHandle(handle, &information) ? information.dwFileAttributes : 0;
    target_ = FinalName(handle, path);
    CloseHandle(handle);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = Describe("cannot write", path, ERROR_ACCESS_DENIED);
        return false;
    }
    route_ = Route::Replace;
    target_exists_ = true;
    if (!CreateTemporary(target_, path, true, temporary_, fd_, error)) {
        finished_ = true;
        return false;
    }
    // ReplaceFileW carries these over too, but Wine's does not.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes != 0) {
        SetFileInformationByHandle(HandleOf(fd_), FileBasicInfo, &basic, sizeof basic);
    }
    return true;
}

bool OutputFile::MoveIntoPlace(std::string& error) {
    if (!FlushFileBuffers(HandleOf(fd_))) {
        error = Describe("cannot write", path_, GetLastError());
        return false;
    }
    const auto held = HoldInterrupts();
    // Should the mark not clear, closing removes the file, the move below
    // fails and the target stays as it was.
    MarkForDeletion(HandleOf(fd_), false);
    _close(std::exchange(fd_, -1));
    DWORD code = ERROR_SUCCESS;
    if (MoveFile(temporary_, target_, target_exists_, code)) {
        RemoveOnInterrupt("");
        temporary_.clear();
        return true;
    }
    error = Describe("cannot replace", path_, code);
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone: the temporary file holds the only copy.
        error += "; the converted data is in " + Quoted(temporary_);
        RemoveOnInterrupt("");
        temporary_.clear();
    }
    return false;
}

void OutputFile::RemoveTemporary() { DeleteFileW(ToUtf16(temporary_).c_str()); }
