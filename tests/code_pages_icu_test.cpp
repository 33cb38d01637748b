// The code pages against ICU's converters, at test time: every single
// byte both ways, every pair of the mixed pages both ways, every code point
// of the BMP with fallbacks and without, LF and NEL swapped, what ICU
// drops and substitutes, and the UTF-8 on the other side.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>
#include <vector>

#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"
#include "code_pages/mixed_text.h"
#include "code_pages/utf8.h"

namespace {

// Holds the project's byte tables and UTF-8 coder to ICU, taken as the reference. EBCDIC bytes go
// through a page's table to a one-byte form, which stands for a character on that page, and from
// there to UTF-8; the way back runs through the second table. Small helpers ask ICU the same
// question for one byte, one character or a whole string. Converters are owned by a smart pointer
// and closed with it, and those opened to stop on errors turn an unmappable character into a
// visible failure.
struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A converter that stops at anything it cannot map, or null.
Converter Open(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    // ICU's default callbacks substitute a character and report success, so without these two
    // calls a character missing from the page would look as if it were there. IcuBytes depends on
    // the stop.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The move is needed because the conditional builds a new Converter, and a unique_ptr cannot
    // be copied. On failure the local one closes what was opened.
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// The code points of UTF-16 text.
std::u32string CodePoints(const UChar* text, int32_t length) {
    std::u32string points;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text, i, length, c);
        points += static_cast<char32_t>(c);
    }
    return points;
}

// What ICU makes of EBCDIC `bytes`: the characters; empty when it refuses
// them or finds none.
std::u32string IcuCharacters(UConverter* converter, const std::string& bytes) {
    UChar characters[16] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    const int32_t length =
        ucnv_toUChars(converter, characters, 16, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return U_SUCCESS(status) ? CodePoints(characters, length) : std::u32string();
}

// ICU's bytes for `characters`; empty when the page lacks one.
std::string IcuBytes(UConverter* converter, const std::u32string& characters) {
    std::u16string utf16;
    for (const char32_t c : characters) {
        UChar units[2];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, static_cast<UChar32>(c));
        utf16.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(count));
    }
    char bytes[32];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    const int32_t length = ucnv_fromUChars(converter, bytes, sizeof bytes, reinterpret_cast<const UChar*>(utf16.data()),
                                           static_cast<int32_t>(utf16.size()), &status);
    return U_SUCCESS(status) ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

// The bytes of `text` converted from `from` to `to` by ICU, substituting.
std::string IcuConvert(const char* to, const char* from, const std::string& text) {
    std::vector<char> out(text.size() * 4 + 16);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return std::string(out.data(), static_cast<std::size_t>(length));
}

std::string Utf8(const std::u32string& characters) {
    std::string text;
    for (const char32_t c : characters) {
        unsigned char bytes[4];
        text.append(reinterpret_cast<const char*>(bytes), WriteUtf8(c, bytes));
    }
    return text;
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

bool IsMixed(const CodePage& page) { return page.double_byte != nullptr; }

// What the converter makes of a single-byte page's byte: its character,
// or empty.
std::u32string OwnCharacter(const CodePage& page, const ByteTables& tables, unsigned char byte) {
    const char32_t character = FormCharacter(page, tables.from_ebcdic[byte]);
    return character == kNoCharacter ? std::u32string() : std::u32string(1, character);
}

// The converter's bytes for `text` (UTF-8), whole: a single-byte page's
// form through its table, a mixed page's with its shifts; empty when
// refused.
std::string OwnBytes(const CodePage& page, const ByteTables& tables, const std::string& text, bool fallback,
                     bool substituting = false) {
    const std::vector<unsigned char> in = Bytes(text);
    std::vector<unsigned char> out(MostMixedBytes(in.size()));
    if (IsMixed(page)) {
        MixedWriting state;
        const Decoded decoded =
            DecodeUtf8Mixed(page, tables, state, in.data(), in.size(), out.data(), substituting, fallback);
        if (decoded.refused) return {};
        const std::size_t size = decoded.written + EndUtf8Mixed(page, tables, state, out.data() + decoded.written);
        return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
    }
    const Decoded decoded = DecodeUtf8(page, in.data(), in.size(), out.data(), substituting,
                                       tables.from_ebcdic[0x3F], fallback);
    if (decoded.refused) return {};
    TranslateBytes(tables.to_ebcdic, out.data(), out.data(), static_cast<std::int32_t>(decoded.written));
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded.written));
}

// A mixed page's EBCDIC `bytes` as UTF-8, as one text; empty when refused.
std::string OwnMixedUtf8(const CodePage& page, const ByteTables& tables, const std::string& bytes,
                         bool substituting = false) {
    const std::vector<unsigned char> in = Bytes(bytes);
    std::vector<unsigned char> out(MostUtf8ForMixed(in.size()) + MostUtf8ForMixed(0));
    MixedReading state;
    MixedEncoded encoded = EncodeUtf8Mixed(page, tables, state, in.data(), in.size(), out.data(), substituting);
    if (encoded.refused) return {};
    const std::size_t size = encoded.written;
    encoded = EndEncodeUtf8Mixed(page, state, out.data() + size, substituting);
    if (encoded.refused) return {};
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size + encoded.written));
}

// Compares the single bytes of `page` in `tables` with ICU's converter
// `name`, both ways: each byte's character (or none), and ICU's bytes for
// that character.
void ExpectSingleBytesAsIcu(const CodePage& page, const ByteTables& tables, const std::string& name) {
    const Converter converter = Open(name);
    ASSERT_NE(converter, nullptr) << name;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        // In a mixed page SO and SI switch the state; they stand for no character.
        if (IsMixed(page) && (b == 0x0E || b == 0x0F)) continue;
        const std::u32string character = OwnCharacter(page, tables, b);
        EXPECT_EQ(IcuCharacters(converter.get(), std::string(1, static_cast<char>(b))), character)
            << name << " byte " << byte;
        if (character.empty()) continue;
        EXPECT_EQ(OwnBytes(page, tables, Utf8(character), false), IcuBytes(converter.get(), character))
            << name << " " << CharacterName(character[0]);
    }
}

TEST(CodePagesAgainstIcu, EveryByteBothWays) {
    for (const CodePage& page : kCodePages) {
        ExpectSingleBytesAsIcu(page, TablesFor(&page, false), page.icu_name);
    }
}

TEST(CodePagesAgainstIcu, SwappedLfAndNlAsIcusSwaplfnl) {
    int compared = 0;
    for (const CodePage& page : kCodePages) {
        const std::string swapped = std::string(page.icu_name) + ",swaplfnl";
        // ICU offers the option only for the pages whose NL and LF it knows.
        if (Open(swapped) == nullptr) continue;
        ExpectSingleBytesAsIcu(page, TablesFor(&page, true), swapped);
        ++compared;
    }
    EXPECT_GE(compared, 12);  // 037, 1047 and 1140 to 1149
}

// Every pair of a mixed page, with its lead in 0x40 to 0xFE and any trail,
// to Unicode and back, between SO and SI, through the converter's own
// functions: ICU's characters, or a refusal where ICU has none.
TEST(CodePagesAgainstIcu, EveryPairBothWays) {
    int pages = 0;
    for (const CodePage& page : kCodePages) {
        if (!IsMixed(page)) continue;
        ++pages;
        const Converter converter = Open(page.icu_name);
        ASSERT_NE(converter, nullptr) << page.icu_name;
        const ByteTables tables = TablesFor(&page, false);
        int assigned = 0;
        for (int lead = 0x40; lead <= 0xFE; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                if (trail == 0x0E || trail == 0x0F) continue;
                const std::string pair{'\x0E', static_cast<char>(lead), static_cast<char>(trail), '\x0F'};
                const std::u32string characters = IcuCharacters(converter.get(), pair);
                const std::string utf8 = OwnMixedUtf8(page, tables, pair);
                ASSERT_EQ(utf8, Utf8(characters)) << page.name << " pair " << std::hex << lead << trail;
                if (characters.empty()) continue;
                ++assigned;
                ASSERT_EQ(OwnBytes(page, tables, utf8, false), IcuBytes(converter.get(), characters))
                    << page.name << " pair " << std::hex << lead << trail;
            }
        }
        EXPECT_GT(assigned, 9000) << page.name;
    }
    EXPECT_EQ(pages, 10);
}

// Every code point of the BMP, and for the mixed pages the planes past it,
// from Unicode as ICU converts it: without fallbacks, and with them.
TEST(CodePagesAgainstIcu, EveryCodePointWithAndWithoutFallbacks) {
    for (const CodePage& page : kCodePages) {
        const Converter converter = Open(page.icu_name);
        ASSERT_NE(converter, nullptr);
        const ByteTables tables = TablesFor(&page, false);
        const char32_t last = IsMixed(page) ? 0x10FFFF : 0xFFFF;
        for (const bool fallback : {false, true}) {
            ucnv_setFallback(converter.get(), fallback);
            int differ = 0;
            for (char32_t c = 0; c <= last; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                const std::u32string character(1, c);
                const std::string icu = IcuBytes(converter.get(), character);
                const std::string own = OwnBytes(page, tables, Utf8(character), fallback);
                if (own != icu && ++differ <= 3) {
                    ADD_FAILURE() << page.name << (fallback ? " with" : " without") << " fallbacks, "
                                  << CharacterName(c);
                }
            }
            EXPECT_EQ(differ, 0) << page.name;
        }
    }
}

// The two code points that 1390 and 1399 convert to one pair, and each
// alone.
TEST(CodePagesAgainstIcu, SequencesOfTwoToOnePair) {
    for (const char* name : {"1390", "1399"}) {
        const CodePage& page = *FindCodePage(name);
        const Converter converter = Open(page.icu_name);
        const ByteTables tables = TablesFor(&page, false);
        for (const std::u32string& text : {std::u32string(U"\u304B\u309A"), std::u32string(U"\u304Bx\u304B\u309A"),
                                          std::u32string(U"\u02E9\u02E5\u02E9"), std::u32string(U"\u304B")}) {
            const std::string icu = IcuBytes(converter.get(), text);
            ASSERT_FALSE(icu.empty());
            EXPECT_EQ(OwnBytes(page, tables, Utf8(text), false), icu) << name;
            EXPECT_EQ(OwnMixedUtf8(page, tables, icu), Utf8(text)) << name;
        }
    }
}

// What becomes of one code point on the way to EBCDIC.
enum class Fate { Converted, Dropped, Refused };

// ICU's fate for `character` with the stop callback: converted to bytes,
// converted to nothing, or refused.
Fate IcuFate(UConverter* converter, char32_t character) {
    UChar utf16[2];
    int32_t units = 0;
    U16_APPEND_UNSAFE(utf16, units, character);
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    const int32_t length = ucnv_fromUChars(converter, bytes, sizeof bytes, utf16, units, &status);
    if (U_FAILURE(status)) return Fate::Refused;
    return length == 0 ? Fate::Dropped : Fate::Converted;
}

// The decoder's fate for `character`, substituting or not.
Fate DecoderFate(const CodePage& page, char32_t character, bool substituting) {
    const UChar32 code_point = static_cast<UChar32>(character);
    unsigned char utf8[4];
    int32_t size = 0;
    U8_APPEND_UNSAFE(utf8, size, code_point);
    unsigned char out[MostMixedBytes(4)];
    Decoded decoded;
    if (IsMixed(page)) {
        MixedWriting state;
        decoded = DecodeUtf8Mixed(page, TablesFor(&page, false), state, utf8, static_cast<std::size_t>(size), out,
                                  substituting, false);
    } else {
        decoded = DecodeUtf8(page, utf8, static_cast<std::size_t>(size), out, substituting, 0x1A);
    }
    if (decoded.refused || decoded.substituted > 0) return Fate::Refused;
    return decoded.written == 0 ? Fate::Dropped : Fate::Converted;
}

// Every code point that a page lacks is refused, or substituted, except
// those that ICU drops even with its stop callback (U+FEFF, U+200B, ...),
// which the decoder drops too, substituting or not. One page without the
// euro, one with it, and a mixed one: the others lack the same kinds.
TEST(CodePagesAgainstIcu, DropsWhatIcuDrops) {
    for (const char* name : {"037", "1140", "930"}) {
        const CodePage& page = *FindCodePage(name);
        const Converter converter = Open(page.icu_name);
        ASSERT_NE(converter, nullptr);
        int dropped = 0;
        for (char32_t character = 0; character <= 0x10FFFF; ++character) {
            if (character >= 0xD800 && character <= 0xDFFF) continue;
            const Fate fate = IcuFate(converter.get(), character);
            dropped += fate == Fate::Dropped;
            ASSERT_EQ(DecoderFate(page, character, false), fate) << page.name << " " << CharacterName(character);
            ASSERT_EQ(DecoderFate(page, character, true), fate) << page.name << " " << CharacterName(character);
        }
        EXPECT_GT(dropped, 4000) << page.name;  // the tags and variation selectors alone are 4,000 and more
    }
}

// The characters a mixed page lacks become what ICU's substitute callback
// writes: 0x3F for some, the double-byte substitute in SO ... SI for the
// others; and ill-formed UTF-8 as U+FFFD.
TEST(CodePagesAgainstIcu, MixedSubstitutesAsIcu) {
    for (const CodePage& page : kCodePages) {
        if (!IsMixed(page)) continue;
        const ByteTables tables = TablesFor(&page, false);
        int substituted = 0;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string text = Utf8(std::u32string(1, c));
            text.insert(text.begin(), 'a');
            text += 'b';
            if (!OwnBytes(page, tables, text, false).empty()) continue;
            if (DecoderFate(page, c, false) != Fate::Refused) continue;
            ++substituted;
            ASSERT_EQ(OwnBytes(page, tables, text, false, true), IcuConvert(page.icu_name, "UTF-8", text))
                << page.name << " " << CharacterName(c);
        }
        EXPECT_GT(substituted, 1000) << page.name;
        const std::string ill_formed = "a\xE2\x82" "b\xFF";
        EXPECT_EQ(OwnBytes(page, tables, ill_formed, false, true), IcuConvert(page.icu_name, "UTF-8", ill_formed))
            << page.name;
    }
}

// Every single byte to UTF-8 and back, against ICU's UTF-8, which writes
// U+FFFD for a byte without a character.
TEST(CodePagesAgainstIcu, Utf8BothWays) {
    const std::string ebcdic = AllBytes();
    for (const CodePage& page : kCodePages) {
        if (IsMixed(page)) continue;
        const ByteTables tables = TablesFor(&page, false);
        unsigned char form[256];
        TranslateBytes(tables.from_ebcdic, reinterpret_cast<const unsigned char*>(ebcdic.data()), form, 256);
        unsigned char encoded[256 * kMostUtf8PerByte];
        const Encoded own = EncodeUtf8(page, form, 256, encoded, true);
        const std::string utf8 = IcuConvert("UTF-8", page.icu_name, ebcdic);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(encoded), own.written), utf8) << page.name;
        ASSERT_EQ(own.read, 256u);
        EXPECT_EQ(EncodeUtf8(page, form, 256, encoded).refused, own.substituted > 0) << page.name;

        // Back, less the bytes without a character (which U+FFFD stands for).
        std::string assigned;
        for (const char byte : ebcdic) {
            const auto b = static_cast<unsigned char>(byte);
            if (FormCharacter(page, tables.from_ebcdic[b]) != kNoCharacter) assigned += byte;
        }
        const std::string characters = IcuConvert("UTF-8", page.icu_name, assigned);
        EXPECT_EQ(OwnBytes(page, tables, characters, false), IcuConvert(page.icu_name, "UTF-8", characters))
            << page.name;
    }
}

// A mixed text of every kind, to UTF-8 against ICU: single bytes, pairs,
// shifts, the double-byte space; substituted where ICU substitutes alike.
TEST(CodePagesAgainstIcu, MixedTextToUtf8) {
    for (const CodePage& page : kCodePages) {
        if (!IsMixed(page)) continue;
        const ByteTables tables = TablesFor(&page, false);
        const std::string text = std::string("\xC1\xC2\x0E\x40\x40", 5) + IcuBytes(Open(page.icu_name).get(), U"\u4E00").substr(1, 2) +
                                 "\x0F\x25\x0E\x0F\xF1";
        EXPECT_EQ(OwnMixedUtf8(page, tables, text), IcuConvert("UTF-8", page.icu_name, text)) << page.name;
        // An unassigned pair (FEFE is the substitute, never a character) and a byte without one.
        const std::string faults = "\xC1\x0E\xFE\xFE\x0F\xFF\xC1";
        EXPECT_EQ(OwnMixedUtf8(page, tables, faults, true), IcuConvert("UTF-8", page.icu_name, faults)) << page.name;
        EXPECT_TRUE(OwnMixedUtf8(page, tables, faults).empty()) << page.name;
    }
}

// Substitution replaces what ICU's UTF-8 converter replaces: one character
// for each maximal ill-formed subsequence.
TEST(CodePagesAgainstIcu, SubstitutesAsIcuReplaces) {
    // The last input shows the counting: E1 80, E2, F0 91 92 and F1 BF are each one cut-off
    // sequence, and 41 is a valid letter, so 4 are substituted and 5 characters written. The
    // literal before "b" is split because b is a hex digit and would otherwise join the escape.
    const std::string inputs[] = {
        "\xC0\xAF",         "\xE0\x80\xAF",     "\xED\xA0\x80",  "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\xE2\x82",         "\xF0\x9F\x98",     "\x80\x80",      "\xFE\xFF",         "a\xE2\x82" "b\xC3",
        "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41",
    };
    const CodePage& page = *FindCodePage("037");
    for (const std::string& input : inputs) {
        const std::vector<unsigned char> bytes(input.begin(), input.end());
        std::vector<unsigned char> out(bytes.size());
        const Decoded decoded = DecodeUtf8(page, bytes.data(), bytes.size(), out.data(), true, 0x1A);
        std::u16string utf16(input.size() * 2 + 4, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        // Opened directly, not through Open, since this test needs ICU's default callback, which
        // writes U+FFFD and goes on.
        const Converter utf8(ucnv_open("UTF-8", &status));
        const int32_t length =
            ucnv_toUChars(utf8.get(), reinterpret_cast<UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                          input.data(), static_cast<int32_t>(input.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        std::uint64_t replaced = 0;
        // No input spells out U+FFFD itself, so each one found marks a replacement.
        for (int32_t i = 0; i < length; ++i) replaced += utf16[static_cast<std::size_t>(i)] == u'\uFFFD';
        EXPECT_EQ(decoded.substituted, replaced) << input;
        // The length counts UTF-16 units, which equals characters here because no input holds a
        // valid four-byte sequence that would become a surrogate pair.
        EXPECT_EQ(decoded.written, static_cast<std::size_t>(length)) << input;
    }
}

}  // namespace
