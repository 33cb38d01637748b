// How ebcdic-convert frames records on the EBCDIC side and lines on the
// ASCII side, and the option values that choose it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class RecordFormat {
    Fixed,     // records of N bytes back to back
    Variable,  // each record starts with a record descriptor word (RDW)
    Blocked,   // records with RDWs, grouped in blocks behind a block descriptor word (BDW)
    Spanned,   // records cut into segments behind segment descriptor words (SDW), in blocks
};

enum class LineEnd { Lf, CrLf };

// The longest record or block, descriptor words included.
inline constexpr std::int32_t kMaxRecordBytes = 32760;
inline constexpr std::int32_t kDescriptorBytes = 4;
// A block holds its BDW and at least one RDW.
inline constexpr std::int32_t kMinBlockBytes = 2 * kDescriptorBytes;
// Spanned records are written in blocks that hold a byte of data besides.
inline constexpr std::int32_t kMinSpannedBlockBytes = kMinBlockBytes + 1;

struct RecordSettings {
    RecordFormat format = RecordFormat::Variable;
    std::int32_t record_length = 0;             // N of fixed:N
    std::int32_t block_size = kMaxRecordBytes;  // B: the largest block written, BDW included
    LineEnd line_end = LineEnd::Lf;             // written after each line
    bool keep_padding = false;                  // fixed records keep their trailing EBCDIC spaces
    unsigned char line_feed = 0x25;             // the EBCDIC byte of LF: 0x15 where NL and LF swap
    bool lines_in_characters = false;           // lines' lengths and offsets count characters (UTF-8)
    bool lines_in_ebcdic = false;               // lines' offsets are those of their EBCDIC (mixed pages)
    bool asa = false;                           // each record starts with an ASA control byte
};

// Each parser reads one option's value into `settings` and returns an empty
// text, or returns what is wrong with the value (quoting it as Quoted does)
// and leaves `settings` as it was. The caller puts the option's name in front.
std::string ParseRecordFormat(std::string_view text, RecordSettings& settings);  // fixed:N, variable, blocked, spanned
std::string ParseBlockSize(std::string_view text, RecordSettings& settings);     // 8 to 32760
std::string ParseLineEnd(std::string_view text, RecordSettings& settings);       // lf, crlf

// The format as the option gives it: "fixed:80", "variable", "blocked" or
// "spanned".
std::string FormatName(const RecordSettings& settings);

// The most data bytes a record can hold, so the longest line that can be
// written as one: N, 32756, or for blocks also B - 8. Spanned records have
// no such limit: this gives the most data one segment holds.
std::int32_t MaxRecordData(const RecordSettings& settings);
