// Text for the user: the help, the version and the tables on standard
// output, messages on standard error. One implementation per platform:
// console_posix.cpp and console_windows.cpp.
#pragma once

#include <string>
#include <string_view>

// Writes text lines ("\n"-terminated) with the platform's line ends. Sets
// `broken_pipe` when the reader has gone.
bool WriteText(int fd, std::string_view text, std::string& reason, bool& broken_pipe);

// Prints one line to standard error (on a Windows console, as UTF-16).
void PrintError(const std::string& line);
