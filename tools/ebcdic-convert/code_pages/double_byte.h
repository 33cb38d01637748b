// The pairs of a mixed single- and double-byte page (Japanese, Korean,
// Chinese): between shift-out (0x0E) and shift-in (0x0F) each character
// is a pair of bytes, lead and trail, each 0x41 to 0xFE, or 0x4040 (the
// double-byte space). No pair holds a control byte, LF, CR and NL
// included, so lines and records are found in mixed text as in any other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code_pages/code_pages.h"

inline constexpr unsigned char kShiftOut = 0x0E;
inline constexpr unsigned char kShiftIn = 0x0F;
inline constexpr unsigned char kFirstLead = 0x40;
inline constexpr unsigned char kLastLead = 0xFE;
// To Unicode, kExtra + k stands for the k-th of the extras: a character
// past the BMP, or two code points.
inline constexpr std::uint16_t kExtra = 0xD800;
inline constexpr std::uint16_t kLastExtra = 0xDFFF;

// Two code points that ICU converts to one pair, as the pair converts to them.
struct Sequence {
    char32_t first;
    char32_t second;
    std::uint16_t pair;
};

struct CharacterRange {
    char32_t first;
    char32_t last;
};

struct DoubleBytePage {
    // By lead - 0x40 and trail: the code point, kExtra + k, or kNoCharacter.
    const std::uint16_t (*pairs)[256];
    const char32_t (*extras)[2];  // the second 0 for a single character
    std::size_t extra_count;
    const Sequence* sequences;  // sorted
    std::size_t sequence_count;
    // The characters the page lacks that ICU substitutes with the single
    // SUB (0x3F) rather than with `pair_substitute`.
    const CharacterRange* single_substitutes;
    std::size_t single_substitute_count;
    std::uint16_t pair_substitute;  // 0xFEFE
};

// Only pairs of 0x41 to 0xFE, and 0x4040, stand for a character.
constexpr bool PairsAvoidControls(const std::uint16_t (&pairs)[191][256]) {
    for (int lead = 0; lead < 191; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const bool allowed = lead == 0 ? trail == 0x40 : trail >= 0x41 && trail <= 0xFE;
            if (!allowed && pairs[lead][trail] != 0xFFFF) return false;
        }
    }
    return true;
}
