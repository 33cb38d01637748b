// What one run converts between: EBCDIC in a code page on one side, and
// on the other bytes (ebcdic.dll's tables), Latin-1 or UTF-8.
#pragma once

#include "code_pages/code_pages.h"

enum class Encoding {
    Bytes,   // ebcdic.dll's tables: any byte for any byte
    Latin1,  // a page's 8-bit form, byte for byte
    Utf8,
};

struct Conversion {
    const CodePage* page = nullptr;  // null: the tables of ebcdic.dll
    Encoding encoding = Encoding::Bytes;
    bool swap_lf_nl = false;  // EBCDIC 0x15 is LF and 0x25 is NEL
    // What cannot be converted is substituted as ICU substitutes it: EBCDIC
    // SUB (or a mixed page's double-byte substitute), or U+FFFD (U+001A).
    bool substitute = false;
    bool fallback = false;  // ICU's fallbacks from Unicode convert too
};

// The EBCDIC byte that stands in for a character that cannot be converted.
inline constexpr unsigned char kEbcdicSubstitute = 0x3F;
