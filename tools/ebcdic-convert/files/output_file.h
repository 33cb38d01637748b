// The file that a conversion writes. Opened before any input is read,
// written through fd(), then kept once the conversion is complete; whatever
// is not kept is discarded, by the destructor if no one else does, so no
// failure path has to remember to. The common steps are in output_file.cpp,
// the platform's in output_file_posix.cpp and output_file_windows.cpp.
#pragma once

#include <memory>
#include <string>

struct FileAttributes;

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Decides where OUTPUT goes and opens it:
    // - "-" is standard output; on Linux, a name that leads to one of the
    //   program's own descriptors (/dev/stdout, /dev/stdin, /dev/fd/N,
    //   /proc/self/fd/N, however spelt or linked to) is that descriptor,
    //   written as it is, so that appending to it and grouping commands work;
    // - what is not a regular file (a FIFO, a device, a socket; on Windows
    //   anything but a disk file) is opened and written directly;
    // - a regular file, or a new one, gets a temporary file in its folder
    //   (symlinks followed to the file they finally name), unnamed where the
    //   system allows, which takes the replaced file's attributes once the
    //   data is written.
    // Refuses up front a folder, a file the user may not write, and a file
    // that cannot be replaced safely (no temporary file beside it, or a
    // sticky folder that forbids the rename).
    bool Open(const std::string& path, std::string& error);

    int fd() const { return fd_; }
    // True for a descriptor the program was given rather than opened
    // (standard output above all), which it reads from at its peril.
    bool given() const { return route_ == Route::Given; }
    // How messages name the output: "standard output" or the name quoted.
    std::string name() const;

    // Completes the output: a temporary file is flushed to disk, gets its
    // name, replaces its target, and the folder is flushed; a file opened
    // directly is closed. On failure the output is discarded.
    bool Keep(std::string& error);

    // Abandons the output: a temporary file is closed and removed, and the
    // target stays as it was.
    void Discard();

private:
    enum class Route {
        Given,    // a descriptor of the program's own
        Direct,   // not a regular file: written as it is
        Replace,  // a regular or a new file: a temporary file renamed over it
    };

    // The platform's steps.
    // Replace: the temporary file's data and attributes made durable, the
    // file closed and put in the target's place. Leaves in temporary_ the
    // name of a temporary file still to remove.
    bool MoveIntoPlace(std::string& error);
    // Removes the file named temporary_.
    void RemoveTemporary();

    Route route_ = Route::Given;
    int fd_ = 1;
    bool finished_ = false;        // kept or discarded
    bool standard_output_ = true;  // Given: descriptor 1
    std::string path_ = "-";      // OUTPUT as given, for messages
    std::string target_;          // Replace: the file replaced, symlinks followed
    std::string temporary_;       // Replace: the temporary file's name, while it has one
    bool target_exists_ = false;  // Replace: false when it creates `target_`
    // Replace: the replaced file's attributes, taken when OUTPUT was opened.
    std::shared_ptr<const FileAttributes> attributes_;
};
