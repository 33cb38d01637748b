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

// The start of a zero-terminated text that TranslateTextStart takes on at
// the least.
inline constexpr std::size_t kTextStartBytes = 32;

// How far TranslateTextStart got: the text's length with its zero byte, or
// 0 when the zero byte lies beyond the `translated` bytes.
struct TextStart {
    std::size_t length;
    std::size_t translated;
};

// Translates `text` up to and including its zero byte into `destination`,
// or, when the zero byte lies further, its first `translated` bytes: from
// kTextStartBytes to `capacity`, as far as the kernel goes in one pass.
// `destination` has room for `capacity` bytes, at least kTextStartBytes,
// any of which may be written. The vector kernels read whole blocks that
// hold a byte of the text, past the zero byte perhaps but never into a page
// that holds no byte of it; the scalar kernel reads up to the zero byte.
TextStart TranslateTextStart(const TranslationTable& table, const unsigned char* text,
                             unsigned char* destination, std::size_t capacity);
