// ebcdic-convert: converts files or streams between ASCII and EBCDIC with
// the tables of ebcdic.dll. The platform's entry point (main_posix.cpp,
// main_windows.cpp) hands it the arguments in UTF-8.
#pragma once

#include <string>

// Runs the program; returns its exit status.
int RunProgram(int argc, const char* const* argv);

// Reports a usage error with the hint to --help; returns the exit status.
int UsageError(const std::string& message);
