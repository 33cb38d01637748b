// The EBCDIC code pages ebcdic-convert knows besides the tables of
// ebcdic.dll, all taken from ICU's converters. Each page's single bytes are
// held as a pair of tables between EBCDIC and the page's 8-bit form, with
// the character of each form byte and a lookup from code points back. The
// form of a page whose characters all lie in Latin-1 is Latin-1, except
// that in the euro pages the byte A4 stands for U+20AC, as those pages lack
// U+00A4; other pages keep ASCII at its own bytes, where they have it.
// Mixed pages (double_byte.h) add pairs between shift-out and shift-in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "translate.h"

inline constexpr unsigned char kEuroSlot = 0xA4;
inline constexpr char32_t kEuroSign = 0x20AC;
// What a form byte stands for where its EBCDIC byte has no character.
inline constexpr char32_t kNoCharacter = 0xFFFF;
// What the lookup gives for a code point the page lacks.
inline constexpr std::uint16_t kNoCode = 0xFFFF;

// From code points to a page's codes: form bytes, or for mixed pages also
// pairs (lead << 8 | trail, never below 0x4040). Blocks of 256 code points,
// block 0 holding none.
struct UnicodeLookup {
    const std::uint16_t* index;  // the block of each 256 code points, for c >> 8 below `size`
    std::size_t size;
    const std::uint16_t (*blocks)[256];
};

inline std::uint16_t LookUp(const UnicodeLookup& lookup, char32_t character) {
    const std::size_t high = character >> 8;
    return high < lookup.size ? lookup.blocks[lookup.index[high]][character & 0xFF] : kNoCode;
}

// The mappings from Unicode that ICU takes only with its fallbacks
// (--fallback): sorted by character.
struct Fallback {
    char32_t character;
    std::uint16_t code;
};

struct FallbackList {
    const Fallback* entries;
    std::size_t size;
};

// The code of `character` among the fallbacks, or kNoCode.
inline std::uint16_t FallbackCode(const FallbackList& fallbacks, char32_t character) {
    const Fallback* end = fallbacks.entries + fallbacks.size;
    const Fallback* found = std::lower_bound(fallbacks.entries, end, character,
                                             [](const Fallback& entry, char32_t c) { return entry.character < c; });
    return found != end && found->character == character ? found->code : kNoCode;
}

struct DoubleBytePage;

struct CodePage {
    int number;            // 37, 1047, 1140, 930
    const char* name;      // as listed: "037", "1047"
    const char* icu_name;  // the ICU converter it is taken from
    const char* serves;    // the language or region
    bool euro;             // A4 of the Latin-1 form stands for U+20AC
    bool latin1;           // the form is Latin-1 (A4 the euro in euro pages): every byte has a character
    bool all_ascii;        // every ASCII character converts to the byte of its own form byte
    const TranslationTable& to_ebcdic;    // 8-bit form to EBCDIC
    const TranslationTable& from_ebcdic;  // EBCDIC to 8-bit form
    const char32_t (&characters)[256];    // of each form byte, or kNoCharacter
    const UnicodeLookup& codes;           // code point to form byte (or pair)
    const FallbackList& fallbacks;
    const DoubleBytePage* double_byte;    // the pairs of a mixed page; null for single-byte pages
};

extern const std::span<const CodePage> kCodePages;

// The code of `character` in the page, or kNoCode; with `fallback` also
// among ICU's fallbacks.
inline std::uint16_t PageCode(const CodePage& page, char32_t character, bool fallback) {
    const std::uint16_t code = LookUp(page.codes, character);
    return code == kNoCode && fallback ? FallbackCode(page.fallbacks, character) : code;
}

// The page that `text` names: "037", "37", "cp037", "ibm-037", "IBM037",
// in any case; nullptr when it names none.
const CodePage* FindCodePage(std::string_view text);

// The character that byte `form` of the page's 8-bit form stands for, or
// kNoCharacter.
inline char32_t FormCharacter(const CodePage& page, unsigned char form) { return page.characters[form]; }
