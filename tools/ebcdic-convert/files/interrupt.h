// Removing the temporary output file when the program is interrupted. On
// POSIX systems every signal whose default action ends the program removes
// the file registered here and then ends the program as the signal would
// have; on Windows a console control event does, with the status
// STATUS_CONTROL_C_EXIT. Signals that were ignored when the program started
// stay ignored. One implementation per platform: interrupt_posix.cpp and
// interrupt_windows.cpp.
#pragma once

#include <mutex>
#include <string>

// Starts catching interruptions. Call it once, before the program starts
// any other thread: threads inherit the signals it blocks.
void StartCatchingInterrupts();

// Holds interruptions off while the returned lock lives, so that a file is
// created and registered, or renamed or removed and unregistered, in one
// step.
std::unique_lock<std::mutex> HoldInterrupts();

// Names the file that an interruption removes; "" for none. Only while
// interruptions are held.
void RemoveOnInterrupt(const std::string& path);
