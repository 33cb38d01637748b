// Files and streams of ebcdic-convert. One implementation per platform:
// file_io_posix.cpp and file_io_windows.cpp. Names are UTF-8 throughout; an
// open file is a file descriptor (on Windows, a C runtime descriptor over
// the file's handle). Errors come back as whole messages that name the file;
// `reason` arguments receive only the system's reason.
#pragma once

#include <cstddef>
#include <string>

// Takes up the standard descriptors (0 to 2) that the program was started
// without, on /dev/null, so that no file it opens lands on one of them.
// Call it before anything else opens a file.
void TakeUpStandardStreams();

// `fd` itself, but -1 for a standard descriptor (0 to 2) that was closed
// when the program started, so that using it fails as it would have.
int AsStarted(int fd);

// Opens INPUT for reading; "-" is standard input.
bool OpenInput(const std::string& path, int& fd, std::string& error);

// Closes an input that OpenInput opened (standard input stays open).
void CloseInput(int fd);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& reason);

// Writes all `size` bytes. Sets `broken_pipe` when the reader has gone.
bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& reason,
              bool& broken_pipe);

// Closes a file written to; false, with the reason, when the system reports
// that what was written may be lost.
bool CloseFile(int fd, std::string& reason);

// True when both descriptors are open on the same regular file.
bool SameRegularFile(int a, int b);
