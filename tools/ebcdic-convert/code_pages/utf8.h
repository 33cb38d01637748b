// UTF-8 on the other side of a code page: decoding it into the page's
// 8-bit form (one byte per character, as EBCDIC has) and encoding that
// form back. Only well-formed UTF-8 is taken: no overlong forms, no
// surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "code_pages/code_pages.h"

// The most UTF-8 bytes one byte of a page's form becomes (the euro sign).
inline constexpr std::size_t kMostUtf8PerByte = 3;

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
    std::size_t written = 0;       // form bytes written, one per character
    std::uint64_t substituted = 0;  // characters replaced by `substitute`
    bool refused = false;          // stopped at `refusal`
    Refusal refusal;
};

// Decodes [in, in + size) into the page's form at `out`, which has room
// for `size` bytes and does not overlap the input (the output is never
// longer than the input). A default-ignorable code point that the page
// lacks (U+FEFF, U+200B, ...) is dropped, as ICU's converters drop it. Each
// other character the page lacks, and each maximal ill-formed subsequence,
// becomes the form byte `substitute` when `substituting`; otherwise
// decoding stops there, with everything before it written.
Decoded DecodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting, unsigned char substitute);

// Encodes `size` bytes of the page's form at `in` as UTF-8 at `out`, which
// has room for kMostUtf8PerByte * size bytes; returns the bytes written.
std::size_t EncodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out);

// Whether `character` is one of the default-ignorable code points that
// DecodeUtf8 drops where the page lacks them.
bool IsDefaultIgnorable(char32_t character);

// "U+00E9", "U+1F600".
std::string CharacterName(char32_t character);
