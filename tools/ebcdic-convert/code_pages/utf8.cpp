#include "code_pages/utf8.h"

#include <cstdio>

#include "code_pages/ascii_blocks.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces, valid or not: 1 for bytes that start
// no sequence.
std::size_t AnnouncedLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    return 1;
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    char cell[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(cell, sizeof cell, "%s%02X", i == 0 ? "" : " ", bytes[i]);
        text += cell;
    }
    return text;
}

// Copies the ASCII from in[i] on to out[o] a block at a time, while a
// whole block of input is left, and moves i and o past it.
void CopyAsciiRun(const unsigned char* in, std::size_t size, std::size_t& i, unsigned char* out, std::size_t& o) {
    while (size - i >= kAsciiBlock) {
        const std::size_t ascii = CopyAsciiBlock(in + i, out + o);
        i += ascii;
        o += ascii;
        if (ascii != kAsciiBlock) return;
    }
}

// The form byte for `character`, or -1 when the page lacks it.
int FormByte(const CodePage& page, char32_t character, bool fallback) {
    const std::uint16_t code = PageCode(page, character, fallback);
    return code == kNoCode ? -1 : code;
}

// The default-ignorable code points (Unicode's Default_Ignorable_Code_Point)
// that ICU's converters drop where a page lacks them, with every callback
// (stop and substitute included): a byte-order mark, zero-width spaces and
// joiners, variation selectors, tags.
constexpr struct {
    char32_t first;
    char32_t last;
} kDefaultIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

}  // namespace

bool IsDefaultIgnorable(char32_t character) {
    for (const auto& range : kDefaultIgnorable) {
        if (character >= range.first && character <= range.last) return true;
    }
    return false;
}

std::string CharacterName(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

std::string DescribeInvalid(const unsigned char* at, std::size_t available) {
    const unsigned char lead = at[0];
    if (IsContinuation(lead)) return "invalid UTF-8: byte " + Hex(at, 1) + " continues no character";
    const std::size_t length = AnnouncedLength(lead);
    if (length == 1) return "invalid UTF-8: byte " + Hex(at, 1) + " never occurs in UTF-8";
    std::size_t whole = 1;
    while (whole < length && whole < available && IsContinuation(at[whole])) ++whole;
    if (whole < length) {
        return "invalid UTF-8: " + Hex(at, whole) + " starts a sequence of " + std::to_string(length) +
               " bytes that is cut short";
    }
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = value << 6 | (at[i] & 0x3F);
    const std::string bytes = "invalid UTF-8: " + Hex(at, length) + ", ";
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length]) return bytes + "an overlong form of " + CharacterName(value);
    if (value >= 0xD800 && value <= 0xDFFF) return bytes + "the surrogate " + CharacterName(value);
    return bytes + CharacterName(value) + ", past U+10FFFF";
}

Refusal RefusalOf(const CodePage& page, const Utf8Character& character, const unsigned char* in,
                  std::size_t offset, std::size_t size) {
    return {offset, character.valid ? CharacterName(character.value) + " has no byte in code page " + page.name
                                    : DescribeInvalid(in + offset, size - offset)};
}

Utf8Character ReadUtf8(const unsigned char* at, std::size_t available) {
    const unsigned char lead = at[0];
    if (lead < 0x80) return {lead, 1, true};
    // The well-formed sequences of the Unicode standard's table 3-7: the
    // second byte's range depends on the lead byte.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    // `taken`: the bytes that belong to the character, or to the maximal
    // ill-formed subsequence that stands for one.
    Utf8Character character{static_cast<char32_t>(lead & (0x7F >> length)), 1, length != 0};
    for (std::size_t k = 1; character.valid && k < length; ++k) {
        const bool in_range =
            k < available && at[k] >= (k == 1 ? low : 0x80) && at[k] <= (k == 1 ? high : 0xBF);
        if (!in_range) {
            character.valid = false;
            break;
        }
        character.value = character.value << 6 | (at[k] & 0x3F);
        ++character.taken;
    }
    return character;
}

std::size_t IncompleteTail(const unsigned char* data, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char byte = data[size - back];
        if (IsContinuation(byte)) continue;
        return AnnouncedLength(byte) > back ? back : 0;
    }
    return 0;
}

namespace {

// DecodeUtf8 for a kind of page: with all of ASCII at its own form bytes,
// and with Latin-1 as its form; each its own loop, as the fast paths are
// worth their test only where they apply.
template <bool kAllAscii, bool kLatin1>
Decoded DecodeKind(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting, unsigned char substitute, bool fallback) {
    Decoded result;
    // Held apart from the page, which the writes to `out` could alias.
    const bool euro = page.euro;
    const UnicodeLookup codes = page.codes;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        // Where a block fits from i on, it does at o, which is never past i;
        // only pages with all of ASCII at its own form bytes.
        if constexpr (kAllAscii) {
            CopyAsciiRun(in, size, i, out, o);
            if (i == size) break;
        }
        const unsigned char lead = in[i];
        if (kAllAscii && lead < 0x80) {
            out[o++] = lead;
            ++i;
            continue;
        }
        // U+0080 to U+00FF, the accented letters of the Latin-1 pages: the
        // common case first, with the euro pages' missing U+00A4 left to the
        // rest.
        if (kLatin1 && (lead & 0xFE) == 0xC2 && size - i >= 2 && IsContinuation(in[i + 1])) {
            const auto form = static_cast<unsigned char>(lead << 6 | (in[i + 1] & 0x3F));
            if (!euro || form != kEuroSlot) {
                out[o++] = form;
                i += 2;
                continue;
            }
        }
        // The other pages' letters of two bytes (Greek, Cyrillic, Hebrew,
        // Arabic, Latin-2) straight through the lookup.
        if (!kLatin1 && lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && IsContinuation(in[i + 1])) {
            const std::uint16_t code = LookUp(codes, static_cast<char32_t>((lead & 0x1F) << 6 | (in[i + 1] & 0x3F)));
            if (code != kNoCode) {
                out[o++] = static_cast<unsigned char>(code);
                i += 2;
                continue;
            }
        }
        const Utf8Character character = ReadUtf8(in + i, size - i);
        const int form = character.valid ? FormByte(page, character.value, fallback) : -1;
        if (form >= 0) {
            out[o++] = static_cast<unsigned char>(form);
        } else if (character.valid && IsDefaultIgnorable(character.value)) {
            // Dropped, as ICU does: nothing is written for it.
        } else if (substituting) {
            out[o++] = substitute;
            ++result.substituted;
        } else {
            result.refused = true;
            result.refusal = RefusalOf(page, character, in, i, size);
            break;
        }
        i += character.taken;
    }
    result.read = i;
    result.written = o;
    return result;
}

}  // namespace

Decoded DecodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting, unsigned char substitute, bool fallback) {
    if (page.latin1) return DecodeKind<true, true>(page, in, size, out, substituting, substitute, fallback);
    if (page.all_ascii) return DecodeKind<true, false>(page, in, size, out, substituting, substitute, fallback);
    return DecodeKind<false, false>(page, in, size, out, substituting, substitute, fallback);
}

namespace {

// EncodeUtf8 for pages with all of ASCII at its own form bytes, or not,
// and with bytes that have no character, as no Latin-1 page has.
template <bool kAllAscii, bool kMayLack>
Encoded EncodeKind(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting) {
    Encoded result;
    const char32_t(&characters)[256] = page.characters;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        // Where a block fits from i on, it does at o: the room is 3 bytes for
        // each one left.
        if constexpr (kAllAscii) {
            CopyAsciiRun(in, size, i, out, o);
            if (i == size) break;
        }
        char32_t character = characters[in[i]];
        if (kMayLack && character == kNoCharacter) {
            if (!substituting) {
                result.refused = true;
                break;
            }
            character = kReplacementCharacter;
            ++result.substituted;
        }
        o += WriteUtf8(character, out + o);
        ++i;
    }
    result.read = i;
    result.written = o;
    return result;
}

}  // namespace

Encoded EncodeUtf8(const CodePage& page, const unsigned char* in, std::size_t size, unsigned char* out,
                   bool substituting) {
    if (page.latin1) return EncodeKind<true, false>(page, in, size, out, substituting);
    return page.all_ascii ? EncodeKind<true, true>(page, in, size, out, substituting)
                          : EncodeKind<false, true>(page, in, size, out, substituting);
}
