// ebcdic-convert: converts files or streams between ASCII and EBCDIC, byte
// for byte with the tables of ebcdic.dll or in a code page with UTF-8 or
// Latin-1 on the other side, as bytes or as records. The platform's entry
// point (main_posix.cpp, main_windows.cpp) hands it the arguments in UTF-8.
#pragma once

#include <string>

// Runs the program; returns its exit status.
int RunProgram(int argc, const char* const* argv);

// Reports a usage error with the hint to --help; returns the exit status.
int UsageError(const std::string& message);
