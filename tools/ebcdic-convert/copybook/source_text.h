// The code of a copybook without what the compiler does not read: the
// sequence area, the indicator column, comments, debug lines and columns 73
// to 80 in reference format, `*>` comments in both formats. Continued lines
// are joined, and every character keeps the line and column it came from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copybook/source_error.h"

namespace copybook {

enum class SourceFormat {
    Reference,  // fixed columns: 1-6 sequence, 7 indicator, 8-72 code
    Free,       // code anywhere on the line, `*>` comments
};

struct SourceText {
    std::string code;              // each line's code, lines separated by '\n'
    std::vector<Position> where;   // where each character of `code` came from
};

// The code of `text`, the copybook numbered `file`. Throws SourceError for
// an indicator the format does not know and a literal left open.
SourceText ReadSource(std::string_view text, int file, SourceFormat format);

}  // namespace copybook
