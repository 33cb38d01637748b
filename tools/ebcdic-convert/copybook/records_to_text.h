// Records to text: each record's bytes, as the record framers deliver
// them (its data, without RDW), become one JSON object a line (JSON Lines)
// or one CSV row, in UTF-8, appended to the caller's buffer.
//
// From a stream: make one RecordsToText for the run; for CSV write the
// header first; then call Convert for each record in order with its number
// (from 1) and the input offset it starts at, and write out the buffer
// whenever it has grown enough. Convert returns false, with error() naming
// the record, its offset, the item and its bytes, for invalid data (unless
// nulls are asked for), and leaves the buffer as it was before that record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "copybook/byte_buffer.h"
#include "copybook/field_decode.h"
#include "copybook/layout.h"
#include "copybook/record_selection.h"
#include "copybook/text_tables.h"

namespace copybook {

enum class TextFormat { JsonLines, Csv };

struct DecodeSettings {
    TextFormat format = TextFormat::JsonLines;
    FloatFormat floats = FloatFormat::Hexadecimal;
    bool keep_spaces = false;      // text keeps its trailing spaces
    bool null_on_invalid = false;  // invalid data becomes null (counted) instead of an error
    bool crlf = false;             // lines end with CR LF, not LF
};

struct DecodeCounts {
    std::uint64_t records = 0;        // records read
    std::uint64_t invalid_nulls = 0;  // values written as null for invalid data
    std::uint64_t skipped = 0;        // CSV: records of another layout than the one written
    std::vector<std::uint64_t> by_layout;  // records read of each layout of the selection
};

class RecordsToText {
public:
    RecordsToText(const Book& book, const RecordSelection& selection, const TextTables& tables,
                  const DecodeSettings& settings);
    ~RecordsToText();
    RecordsToText(const RecordsToText&) = delete;
    RecordsToText& operator=(const RecordsToText&) = delete;

    // CSV: the header row of the layout written; JSON Lines: nothing.
    void WriteHeader(ByteBuffer& out) const;

    // Appends the record's line, or for CSV nothing for a record of another
    // layout. False on invalid data: error() says why.
    bool Convert(const unsigned char* record, std::size_t size, std::uint64_t number, std::uint64_t offset,
                 ByteBuffer& out);

    // The most bytes that Convert appends for one record.
    std::size_t MostBytes() const;

    const std::string& error() const;
    const DecodeCounts& counts() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace copybook
