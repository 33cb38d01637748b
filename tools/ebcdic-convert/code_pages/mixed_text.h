// Mixed single- and double-byte text in a page with pairs (double_byte.h),
// to and from UTF-8, a buffer at a time. Text starts in single-byte state;
// shift-out (0x0E) begins a run of pairs and shift-in (0x0F) ends it. The
// state, and half a pair, carry over from one buffer to the next, so that
// a stream can be cut anywhere; a record or a field is one text of its
// own, from a fresh state, ended with its End function.
//
// Single bytes go through the form of the page's single bytes (`tables`:
// TablesFor(&page, swap_lf_nl)), so that LF and NL swap as in any page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"
#include "code_pages/utf8.h"

// --- UTF-8 to mixed EBCDIC ---

// Where writing mixed EBCDIC stands between buffers.
struct MixedWriting {
    bool double_byte = false;  // SO written and not yet closed
    // The last character of the buffer before, held back as it may begin a
    // sequence that converts to one pair (U+304B U+309A in 1390).
    char32_t held = 0;
    bool holding = false;
};

// The most bytes DecodeUtf8Mixed writes for `size` bytes of UTF-8 (three
// for a character of one byte that becomes SO and a pair), and
// EndUtf8Mixed at the end.
inline constexpr std::size_t kMostMixedEnd = 4;
inline constexpr std::size_t MostMixedBytes(std::size_t size) { return 3 * size + kMostMixedEnd; }

// Decodes the UTF-8 [in, in + size), whole characters, into the page's
// EBCDIC at `out` (room for MostMixedBytes(size)), as ICU converts it: each
// run of pairs in SO ... SI, an SI before every single byte (LF included,
// so that every line ends in single-byte state). What the page lacks is
// dropped (a default-ignorable code point), substituted as ICU substitutes
// (0x3F or the page's double-byte substitute, 0xFEFE) when `substituting`,
// or refused. With `fallback`, ICU's fallbacks from Unicode convert too.
Decoded DecodeUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedWriting& state,
                        const unsigned char* in, std::size_t size, unsigned char* out, bool substituting,
                        bool fallback);

// Ends the text: writes the character held back and SI when the text is in
// double-byte state; returns the bytes written, at most kMostMixedEnd.
std::size_t EndUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedWriting& state, unsigned char* out);

// --- Mixed EBCDIC to UTF-8 ---

// Where reading mixed EBCDIC stands between buffers.
struct MixedReading {
    bool double_byte = false;  // after SO
    int lead = -1;             // the first byte of a pair whose second is still to come
    std::uint64_t offset = 0;  // bytes of the text read before the next buffer
};

struct MixedEncoded {
    std::size_t read = 0;           // input bytes taken: all of them unless refused
    std::size_t written = 0;        // UTF-8 bytes written
    std::uint64_t substituted = 0;  // faults written as U+001A (one byte) or U+FFFD (a pair)
    bool refused = false;
    std::uint64_t fault = 0;        // where the refused fault starts, counted from the text's start
    std::string what;               // "pair 0x4141 has no character in code page 930", ...
};

// The most UTF-8 bytes EncodeUtf8Mixed writes for `size` bytes of EBCDIC (a
// pair whose lead came in the buffer before may give two characters), and
// EndEncodeUtf8Mixed at the end.
inline constexpr std::size_t MostUtf8ForMixed(std::size_t size) { return kMostUtf8PerByte * size + 6; }

// Encodes the page's EBCDIC [in, in + size) as UTF-8 at `out` (room for
// MostUtf8ForMixed(size)). Refused, or substituted when `substituting`, as
// the first of them: a byte or a pair without a character (ICU writes
// U+001A for a single byte and U+FFFD for a pair), SO inside SO, SI without
// SO, half a pair before SI, SO or a line end, and a line end (LF, CR) in
// double-byte state, which also returns the text to single-byte state.
MixedEncoded EncodeUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedReading& state,
                             const unsigned char* in, std::size_t size, unsigned char* out, bool substituting);

// Ends the text: refuses half a pair and an SO left open, or substitutes
// them, at `out` (room for MostUtf8ForMixed(0)).
MixedEncoded EndEncodeUtf8Mixed(const CodePage& page, MixedReading& state, unsigned char* out, bool substituting);
