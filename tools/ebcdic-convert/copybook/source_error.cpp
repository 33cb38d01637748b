/*
 * Formats an error's position and text as one line, resolving its file index through the caller's
 * list.
 */
#include "copybook/source_error.h"

namespace copybook {

std::string DescribeSourceError(const SourceError& error, const std::vector<std::string>& files) {
    const Position& at = error.where();
    // A negative or too large index leaves the name empty, giving ":12:19: what".
    const std::string& file = at.file >= 0 && static_cast<std::size_t>(at.file) < files.size() ? files[at.file] : "";
    return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + error.what();
}

}  // namespace copybook
