// Converts EBCDIC records to ASCII lines and ASCII lines to EBCDIC records,
// fed the input in slices of any size. A record, descriptor word or line
// that a slice cuts is carried to the next one, so the framer holds no more
// than a record or line and a block (32760 bytes each, some 100 KB in all)
// besides the buffer it is filling: memory stays flat for any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/direction.h"
#include "common/ebcdic_bytes.h"
#include "records/record_settings.h"

// Where the converted bytes go: lends the framer one buffer at a time,
// which the framer fills to its end and gives back before it takes the
// next. Output can be much larger or smaller than the input, so a slice of
// input may fill several buffers or none.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Lends the next buffer to fill: at least one byte, at most 1 GiB.
    virtual std::span<unsigned char> Take() = 0;
    // Gives back the buffer last lent with its first `size` bytes filled:
    // all of it, except for the last buffer of the output and for one that
    // Framer::Flush gives back, which hold at least one byte.
    virtual void Give(std::size_t size) = 0;
};

// What makes the input malformed, for a message such as
// "record 3 at byte 8196: the RDW gives length 2, outside 4 to 32760".
struct FramingError {
    const char* unit = "";     // "record", "line", "block" or "segment"; "" when the reason names the place
    std::uint64_t number = 0;  // which one, counted from 1 over the whole input, or within `block`
    std::uint64_t offset = 0;  // the input byte it starts at, counted from 0
    std::uint64_t block = 0;   // the block that holds it, when it is counted within its block
    std::string reason;        // what is wrong, in words
    bool offset_in_characters = false;  // the offset counts the characters of UTF-8 input before it
    bool offset_in_ebcdic = false;      // the offset counts the EBCDIC that the lines before it became
};

// "<unit> <number> at byte <offset>: <reason>", or "<unit> <number> of
// block <block> at byte ..." when it is counted within its block (the
// segments of spanned records, 1 for a block's first); the reason alone
// where it names the place itself (an empty unit); the caller adds the
// file. UTF-8 lines reach the framer decoded, one byte per character, so
// their offset is "at character <offset> of the input"; in a mixed page,
// whose characters take one or two bytes and shifts besides, "at byte
// <offset> of the EBCDIC".
std::string DescribeError(const FramingError& error);

// "1 byte", "17 bytes": for the reasons.
std::string ByteCount(std::uint64_t count);

// What a framer has converted so far: records on the EBCDIC side, lines on
// the ASCII side.
struct Converted {
    std::uint64_t records = 0;
    std::uint64_t lines = 0;
};

class OutputCursor;

class Framer {
public:
    virtual ~Framer() = default;
    // Converts the next slice of the input. `cr_free`: the caller knows
    // that the slice holds no EBCDIC CR (0x0D), as a pipeline's reader can
    // find out in its own thread; lines to records with --asa then need not
    // look for one. Returns false once the input turns out malformed;
    // error() then says why, and later slices are ignored.
    virtual bool Feed(std::span<unsigned char> slice, bool cr_free) = 0;
    // Whether a slice fed as cr_free converts faster, so that finding out
    // which slices are is worth a search.
    virtual bool UsesCrFree() const { return false; }
    // Ends the input: converts a last line without line end or writes the
    // pending block, or finds a record cut short, then gives back the last
    // buffer if one is lent. Call it once, also after a failed Feed. Returns
    // false when the input was malformed. After a failure the output holds
    // at most the records or lines before the malformed one.
    virtual bool Finish() = 0;
    // Gives back the buffer being filled, if one is lent, so that what has
    // been framed so far can be written while the input waits: for when the
    // input has nothing more for now. A block still being filled stays
    // pending, so the output does not depend on when the input arrives.
    virtual void Flush() = 0;
    const FramingError& error() const { return error_; }
    virtual Converted converted() const = 0;

protected:
    bool failed() const { return error_.number != 0; }
    bool Fail(const char* unit, std::uint64_t number, std::uint64_t offset, std::string reason,
              std::uint64_t block = 0);

    FramingError error_;
};

// The framers find records and lines in EBCDIC, where a line ends at EBCDIC
// LF (0x25, or 0x15 with NL and LF swapped: RecordSettings::line_feed),
// after an EBCDIC CR (0x0D) for CR LF. They only frame: the caller
// translates each output buffer given back from EBCDIC before writing it
// (--to-ascii), or each input slice into EBCDIC before feeding it
// (--to-ebcdic), with the tables of the conversion's page, which lets a
// pipeline do that work in its writer or reader thread.

// --to-ascii: each record becomes its data, then the line end.
std::unique_ptr<Framer> MakeRecordsToLines(const RecordSettings& settings, OutputSink& sink);

// Takes each record's data whole from a framer that reads records
// (MakeRecordReader) and writes what it makes of it, in place of a line.
class RecordConsumer {
public:
    virtual ~RecordConsumer() = default;
    // The most data bytes a record may hold; a spanned record is joined up
    // to one byte more, so that Take sees it is too long.
    virtual std::size_t MostBytes() const = 0;
    // Writes what comes before the first record, if anything: called once,
    // before the first Take or at the end of an input without records.
    virtual void Start(OutputCursor& out) = 0;
    // Writes what record `number` (from 1), which starts at input byte
    // `offset` (its descriptor word, if it has one), becomes to `out`;
    // false fails the input, with `error` the whole message, which names
    // the record.
    virtual bool Take(std::span<const unsigned char> record, std::uint64_t number, std::uint64_t offset,
                      OutputCursor& out, std::string& error) = 0;
    // Writes to `out` all that the records taken so far become, where it
    // holds some back: called when the input waits, and at its end. False
    // fails the input, as Take does.
    virtual bool Drain(OutputCursor& out, std::string& error) = 0;
    // The lines written so far for the records taken: fewer than those
    // taken while some are held back, or after one fails.
    virtual std::uint64_t Written() const = 0;
};

// --to-ascii: each record's data, in any of the formats, goes to `consumer`
// whole: a spanned record's segments joined, fixed records with their
// padding, nothing looked for in the data. Records may hold any bytes.
std::unique_ptr<Framer> MakeRecordReader(const RecordSettings& settings, RecordConsumer& consumer,
                                         OutputSink& sink);

// Writes records of any bytes in the format, for --to-ebcdic from text
// that is not lines of the records' own bytes.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // Writes one record of `data`, at most MaxRecordData bytes except in
    // spanned records; a fixed one is padded with EBCDIC spaces.
    virtual void Write(std::span<const unsigned char> data) = 0;
    // Gives back the buffer being filled, if one is lent, as Framer::Flush
    // does: a block still being filled stays pending.
    virtual void Flush() = 0;
    // Writes the pending block, if any, and gives back the last buffer.
    virtual void End() = 0;
};

std::unique_ptr<RecordWriter> MakeRecordWriter(const RecordSettings& settings, OutputSink& sink);

// --to-ebcdic: each line, up to LF or CR LF, becomes one record.
std::unique_ptr<Framer> MakeLinesToRecords(const RecordSettings& settings, OutputSink& sink);

// --to-ebcdic --records spanned, which MakeLinesToRecords hands on to: each
// line, of any length, becomes one record cut into segments that fill the
// blocks.
std::unique_ptr<Framer> MakeLinesToSpanned(const RecordSettings& settings, OutputSink& sink);

// MakeRecordWriter for spanned records: each record cut into segments that
// fill the blocks.
std::unique_ptr<RecordWriter> MakeSpannedWriter(const RecordSettings& settings, OutputSink& sink);

// Records to lines for Direction::ToAscii, lines to records for ToEbcdic.
inline std::unique_ptr<Framer> MakeFramer(Direction direction, const RecordSettings& settings,
                                          OutputSink& sink) {
    return direction == Direction::ToAscii ? MakeRecordsToLines(settings, sink)
                                           : MakeLinesToRecords(settings, sink);
}
