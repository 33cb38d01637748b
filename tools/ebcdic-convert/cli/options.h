// Command-line options of ebcdic-convert, parsed with CLI11.
#pragma once

#include <optional>
#include <string>

#include "code_pages/conversion.h"
#include "common/direction.h"
#include "copybook/field_decode.h"
#include "copybook/records_to_text.h"
#include "copybook/source_text.h"
#include "records/record_settings.h"

enum class Action { Convert, PrintTable, ListCodePages, PrintLayout, Help, Version };

// --copybook: records read through the copybook's layouts, to JSON Lines
// or CSV and back.
struct CopybookOptions {
    std::string path;                                                  // --copybook BOOK
    copybook::SourceFormat source = copybook::SourceFormat::Reference;  // --copybook-format
    copybook::TextFormat format = copybook::TextFormat::JsonLines;      // --format
    std::string record_type;                                           // --record-type, "" for the only record
    copybook::FloatFormat floats = copybook::FloatFormat::Hexadecimal;  // --float
    bool keep_spaces = false;                                          // --keep-spaces
    bool null_on_invalid = false;                                      // --invalid null
    bool crlf = false;  // lines end with CR LF: --line-end crlf, or CSV without --line-end lf
};

struct Options {
    Action action = Action::Convert;
    Direction direction = Direction::ToEbcdic;
    Conversion conversion;                  // --code-page, --encoding, --swap-lf-nl, --substitute
    std::optional<RecordSettings> records;  // --records: lines on the ASCII side, records on the other
    std::optional<CopybookOptions> copybook;  // --copybook, for Action::Convert and Action::PrintLayout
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
