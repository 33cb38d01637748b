// What the Windows file code shares: descriptors over handles, and the
// system's reasons in the words the POSIX build uses.
#pragma once

#include <windows.h>

#include <string>

HANDLE HandleOf(int fd);

// A C runtime descriptor that owns `handle`; -1 (and the handle closed) when
// none is left.
int Descriptor(HANDLE handle, int flags);

// The system's text for an error code, without its final full stop.
std::string SystemReason(DWORD code);

// "<what> '<path>': <reason>". Windows refuses to open a folder as a file
// with "access denied"; both are told in the words the POSIX build uses.
std::string Describe(const char* what, const std::string& path, DWORD code);
