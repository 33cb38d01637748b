// A console control handler, which Windows runs in a thread of its own,
// removes the file and ends the program.
#include "files/interrupt.h"

#include <windows.h>

#include "files/windows_text.h"

namespace {

std::mutex guard;

// Never destroyed: the handler may still read it while the program exits.
std::wstring& FileToRemove() {
    static auto* path = new std::wstring;
    return *path;
}

BOOL WINAPI OnControlEvent(DWORD) {
    // Kept locked: nothing may create or rename a file from here on.
    guard.lock();
    // The writer's open handle allows deletion; the name goes when the
    // process ends and that handle closes.
    if (!FileToRemove().empty()) DeleteFileW(FileToRemove().c_str());
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void StartCatchingInterrupts() { SetConsoleCtrlHandler(OnControlEvent, TRUE); }

std::unique_lock<std::mutex> HoldInterrupts() { return std::unique_lock(guard); }

void RemoveOnInterrupt(const std::string& path) { FileToRemove() = ToUtf16(path); }
