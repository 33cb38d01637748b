// A copybook read into its layouts: the entry points of the reader, the
// COPY members, the parser and the storage allocation.
#pragma once

#include <string>
#include <string_view>

#include "copybook/layout.h"
#include "copybook/source_text.h"

namespace copybook {

struct ParsedBook {
    Book book;
    std::string error;  // "BOOK.cpy:LINE:COLUMN: what is wrong", or empty
    bool ok() const { return error.empty(); }
};

// Reads the copybook at `path` (UTF-8), its COPY members from its folder.
ParsedBook ParseCopybookFile(const std::string& path, SourceFormat format);

// Reads copybook `text`, named `name` in messages, with COPY members from
// `member_folder` (UTF-8; empty for the working folder).
ParsedBook ParseCopybookText(std::string_view text, const std::string& name, SourceFormat format,
                             const std::string& member_folder);

// "reference" or "free", as --copybook-format takes it; false for another.
bool ParseSourceFormat(std::string_view text, SourceFormat& format);

}  // namespace copybook
