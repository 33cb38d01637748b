// Removing the temporary output file when the program is interrupted.
// SIGINT, SIGTERM and SIGHUP (on Windows, a console control event) remove
// the file registered here and then end the program as the signal would have
// (on Windows with the status STATUS_CONTROL_C_EXIT). Signals that were
// ignored when the program started stay ignored. One implementation per
// platform: interrupt_posix.cpp and interrupt_windows.cpp.
#pragma once

#include <mutex>
#include <string>

// Holds interruptions off while the returned lock lives, so that a file is
// created and registered, or renamed or removed and unregistered, in one
// step. The first call starts catching interruptions; it must come before
// the program starts other threads, since they inherit the signals it blocks.
std::unique_lock<std::mutex> HoldInterrupts();

// Names the file that an interruption removes; "" for none. Only while
// interruptions are held.
void RemoveOnInterrupt(const std::string& path);
