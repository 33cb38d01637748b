// UTF-8 on the other side of a single-byte code page: decoding it into the
// page's 8-bit form (one byte per character, as EBCDIC has) and encoding
// that form back. Only well-formed UTF-8 is taken: no overlong forms, no
// surrogates, nothing past U+10FFFF. Mixed pages: mixed_text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "code_pages/code_pages.h"

// The most UTF-8 bytes one byte of a page's form becomes (the euro sign).
inline constexpr std::size_t kMostUtf8PerByte = 3;
// What ICU writes for a byte that has no character in a single-byte page,
// and for a pair that has none in a mixed page.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// How many bytes at the end of [data, data + size) begin a character that
// is not whole there (0 to 3): a reader holds them back for the next read,
// so that every buffer the decoder sees ends at a character boundary
// except at the end of the input.
std::size_t IncompleteTail(const unsigned char* data, std::size_t size);

// What the decoder refused: invalid UTF-8, or a character the page lacks.
struct Refusal {
    std::size_t offset = 0;  // where its bytes start in the decoded buffer
    std::string what;        // "U+20AC has no byte in code page 037", "invalid UTF-8: ..."
};

struct Decoded {
    std::size_t read = 0;          // input bytes taken: all of them unless refused
    std::size_t written = 0;       // bytes written
    std::uint64_t substituted = 0;  // characters replaced by a substitute
    bool refused = false;          // stopped at `refusal`
    Refusal refusal;
};

// Decodes [in, in + size) into the page's form at `out`, which has room
// for `size` bytes and does not overlap the input (the output is never
// longer than the input). A default-ignorable code point that the page
// lacks (U+FEFF, U+200B, ...) is dropped, as ICU's converters drop it. Each
// other character the page lacks, and each maximal ill-formed subsequence,
// becomes the form byte `substitute` when `substituting`; otherwise
// decoding stops there, with everything before it written. With
// `fallback`, ICU's fallbacks from Unicode convert too.
Decoded DecodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting, unsigned char substitute, bool fallback = false);

struct Encoded {
    std::size_t read = 0;           // form bytes taken: all of them unless refused
    std::size_t written = 0;        // UTF-8 bytes written
    std::uint64_t substituted = 0;  // bytes without a character written as U+FFFD
    bool refused = false;           // stopped at in[read], which stands for no character
};

// Encodes `size` bytes of the page's form at `in` as UTF-8 at `out`, which
// has room for kMostUtf8PerByte * size bytes. A byte that stands for no
// character becomes U+FFFD when `substituting`, as ICU writes; otherwise
// encoding stops there.
Encoded EncodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting = false);

// Whether `character` is one of the default-ignorable code points that
// DecodeUtf8 drops where the page lacks them.
bool IsDefaultIgnorable(char32_t character);

// "U+00E9", "U+1F600".
std::string CharacterName(char32_t character);

// One character read from UTF-8: its code point, and the bytes it takes;
// or, when not `valid`, the bytes of the maximal ill-formed subsequence
// that stands for one.
struct Utf8Character {
    char32_t value = 0;
    std::size_t taken = 1;
    bool valid = false;
};

// Reads the character at `at`, of a buffer with `available` bytes from it
// on (at least one).
Utf8Character ReadUtf8(const unsigned char* at, std::size_t available);

// Why the bytes at `at` (with `available` bytes up to the buffer's end)
// are not UTF-8: "invalid UTF-8: ...".
std::string DescribeInvalid(const unsigned char* at, std::size_t available);

// Why the decoder refuses `character`, read at in[offset] of a buffer of
// `size` bytes: invalid, or one that the page lacks.
Refusal RefusalOf(const CodePage& page, const Utf8Character& character, const unsigned char* in,
                  std::size_t offset, std::size_t size);

// Writes `character` as UTF-8 at `out` and returns the bytes written (1 to 4).
inline std::size_t WriteUtf8(char32_t character, unsigned char* out) {
    if (character < 0x80) {
        out[0] = static_cast<unsigned char>(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | character >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | character >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (character >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | character >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (character >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (character >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (character & 0x3F));
    return 4;
}
