// Text to records: JSON Lines or CSV (RFC 4180, a header row first), in
// UTF-8, read in slices of any size, cut anywhere (inside a quoted CSV
// field or a UTF-8 character too); each complete record's EBCDIC bytes go
// to the consumer, which frames them as fixed, variable, blocked or spanned
// records.
//
// From a stream: make one reader for the run, Feed it each slice as it is
// read, then call Finish once. Feed and Finish return false once the input
// is found malformed or a value does not fit; error() then names the line,
// the column and the item, and later slices are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "copybook/field_decode.h"
#include "copybook/layout.h"
#include "copybook/record_selection.h"
#include "copybook/records_to_text.h"
#include "copybook/text_tables.h"

namespace copybook {

class RecordConsumer {
public:
    virtual ~RecordConsumer() = default;
    // One record's bytes: its data, without RDW.
    virtual void Take(const unsigned char* data, std::size_t size) = 0;
};

struct EncodeSettings {
    TextFormat format = TextFormat::JsonLines;
    FloatFormat floats = FloatFormat::Hexadecimal;
};

// The longest line (JSON Lines) or row (CSV) taken, so that memory stays
// flat whatever the input.
inline constexpr std::size_t kMostLineBytes = 4 << 20;

class TextToRecords {
public:
    virtual ~TextToRecords() = default;
    virtual bool Feed(const unsigned char* data, std::size_t size) = 0;
    // Ends the input: a last line without line end is taken too.
    virtual bool Finish() = 0;
    // Numbers the next line `line`, for a reader fed part of an input that
    // starts there (at a record's start), so that messages name the line
    // as it stands in the whole input.
    virtual void NumberNextLine(std::uint64_t line) = 0;
    // Gives back the memory that long lines took, keeping what is read.
    virtual void Trim() = 0;
    const std::string& error() const { return error_; }
    // Records handed to the consumer.
    std::uint64_t records() const { return records_; }

protected:
    std::string error_;
    std::uint64_t records_ = 0;
};

// For CSV the selection's first layout is read; for JSON Lines with
// several layouts each line is {"LAYOUT": {...}}.
std::unique_ptr<TextToRecords> MakeTextToRecords(const Book& book, const RecordSelection& selection,
                                                 const TextTables& tables, const EncodeSettings& settings,
                                                 RecordConsumer& consumer);

}  // namespace copybook
