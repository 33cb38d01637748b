#include "files/console.h"

#include "files/file_io.h"

bool WriteText(int fd, std::string_view text, std::string& reason, bool& broken_pipe) {
    return WriteAll(fd, reinterpret_cast<const unsigned char*>(text.data()), text.size(), reason,
                    broken_pipe);
}

void PrintError(const std::string& line) {
    const std::string text = line + "\n";
    std::string reason;
    bool broken_pipe = false;
    WriteText(2, text, reason, broken_pipe);
}
