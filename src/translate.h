// The two fixed 256-entry maps between ASCII and EBCDIC and the byte
// translation that applies one of them. Depends on nothing of the host.
#pragma once

#include <cstddef>
#include <cstdint>

using TranslationTable = std::uint8_t[256];

// Entry i is the EBCDIC byte for the ASCII byte i.
extern const TranslationTable AsciiToEbcdicTable;
// Entry e is the ASCII byte for the EBCDIC byte e.
extern const TranslationTable EbcdicToAsciiTable;

// destination[i] = table[source[i]] for i in [0, count). A count of zero or
// less writes nothing. source and destination are either the same buffer
// (source == destination) or two ranges that do not overlap at all; a
// partial overlap is not allowed. Reads only [source, source + count) and
// writes only [destination, destination + count). Chooses its kernel for
// this CPU once, when the program or the DLL is loaded.
void TranslateBytes(const TranslationTable& table, const unsigned char* source,
                    unsigned char* destination, std::int32_t count);

// The start of a zero-terminated text that TranslateTextStart takes on.
inline constexpr std::size_t kTextStartBytes = 32;

// Translates `text` up to and including its zero byte, or its first
// kTextStartBytes bytes when they hold no zero byte, into `destination`,
// which has room for kTextStartBytes bytes (all of which may be written).
// Returns the length translated with the zero byte, or 0 when the first
// kTextStartBytes bytes hold no zero byte; they are all translated then.
// With AVX2 it reads those bytes at once when they lie in one page, past
// the zero byte perhaps but never into a page that holds no byte of the
// text; otherwise it reads up to the zero byte only.
std::size_t TranslateTextStart(const TranslationTable& table, const unsigned char* text,
                               unsigned char* destination);
