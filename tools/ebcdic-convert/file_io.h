// Byte streams for ebcdic-convert: files or the standard streams, and an
// output file that replaces its target only once it is complete.
#pragma once

#include <cstddef>
#include <string>

// Opens INPUT for reading; "-" is standard input. Returns -1 and sets
// `error` on failure.
int OpenInput(const std::string& path, std::string& error);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& error);

// Closes an input that OpenInput opened (standard input stays open).
void CloseInput(int fd);

// Writes all `size` bytes. Sets `broken_pipe` when the reader has gone.
bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& error,
              bool& broken_pipe);

struct OutputFile {
    int fd = -1;
    std::string path;  // what the output replaces when committed
    std::string temporary;
};

// Creates a temporary file beside `path`. Returns false and sets `error` on
// failure.
bool CreateOutput(const std::string& path, OutputFile& output, std::string& error);

// Flushes the temporary file to disk and renames it over its target.
bool CommitOutput(OutputFile& output, std::string& error);

// Closes and removes the temporary file; the target stays as it was.
void DiscardOutput(OutputFile& output);

// Puts the standard streams into binary mode where text mode exists.
void UseBinaryStandardStreams();
