// Files and streams of ebcdic-convert. One implementation per platform:
// file_io_posix.cpp and file_io_windows.cpp. Names are UTF-8 throughout; an
// open file is a file descriptor (on Windows, a C runtime descriptor over
// the file's handle). Errors come back as whole messages that name the file;
// `reason` arguments receive only the system's reason.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Opens INPUT for reading; "-" is standard input.
bool OpenInput(const std::string& path, int& fd, std::string& error);

// Closes an input that OpenInput opened (standard input stays open).
void CloseInput(int fd);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
long ReadSome(int fd, unsigned char* buffer, std::size_t size, std::string& reason);

// Writes all `size` bytes. Sets `broken_pipe` when the reader has gone.
bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, std::string& reason,
              bool& broken_pipe);

// Writes text lines ("\n"-terminated) with the platform's line ends.
bool WriteText(int fd, std::string_view text, std::string& reason, bool& broken_pipe);

// Prints one line to standard error (on a Windows console, as UTF-16).
void PrintError(const std::string& line);

// True when both descriptors are open on the same regular file.
bool SameRegularFile(int a, int b);

// What the platform keeps of a file that the output replaces, to give to
// the new file: defined, where needed, by each platform's implementation.
struct ReplacedFile;

enum class OutputRoute {
    StandardOutput,  // "-"
    Direct,          // not a regular file: written as it is
    Replace,         // a regular or a new file: a temporary file renamed over it
};

struct OutputFile {
    OutputRoute route = OutputRoute::StandardOutput;
    int fd = 1;
    std::string path;            // OUTPUT as given, for messages
    std::string target;          // Replace: the file replaced, symlinks followed
    std::string temporary;       // Replace: the temporary file beside `target`
    bool target_exists = false;  // Replace: false when it creates `target`
    // Replace: the replaced file's attributes, taken when OUTPUT was opened.
    std::shared_ptr<const ReplacedFile> replaced;
};

// Decides where OUTPUT goes, before any input is read, and opens it:
// - "-" is standard output;
// - what is not a regular file (a FIFO, a device, a socket; on Windows
//   anything but a disk file) is opened and written directly;
// - a regular file, or a new one, gets a temporary file in its folder
//   (symlinks followed to the file they finally name), which takes the
//   file's permissions, owner, group and extended attributes as far as the
//   process may set them.
// Refuses up front a folder, a file the user may not write, and a file that
// cannot be replaced safely (no temporary file beside it, or a sticky folder
// that forbids the rename).
bool OpenOutput(const std::string& path, OutputFile& output, std::string& error);

// Completes the output: a temporary file is flushed to disk and renamed over
// its target, and the folder flushed; a direct output is closed.
bool CommitOutput(OutputFile& output, std::string& error);

// Abandons the output: a temporary file is closed and removed, and the
// target stays as it was.
void DiscardOutput(OutputFile& output);
