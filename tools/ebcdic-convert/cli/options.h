// Command-line options of ebcdic-convert, parsed with CLI11.
#pragma once

#include <optional>
#include <string>

#include "code_pages/conversion.h"
#include "common/direction.h"
#include "records/record_settings.h"

enum class Action { Convert, PrintTable, ListCodePages, Help, Version };

struct Options {
    Action action = Action::Convert;
    Direction direction = Direction::ToEbcdic;
    Conversion conversion;                  // --code-page, --encoding, --swap-lf-nl, --substitute
    std::optional<RecordSettings> records;  // --records: lines on the ASCII side, records on the other
    std::string input = "-";                // "-" is standard input
    std::string output = "-";               // "-" is standard output
    bool progress = false;                  // --progress: report on standard error
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the arguments are valid
    std::string text;   // what Action::Help or Action::Version prints
};

// Arguments in UTF-8 (on Windows converted from the UTF-16 command line).
ParseResult ParseArguments(int argc, const char* const* argv);
