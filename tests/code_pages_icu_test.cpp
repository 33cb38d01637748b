// The code pages against ICU's converters, at test time: every byte both
// ways, the round trip, the characters a page lacks, LF and NEL swapped,
// and the UTF-8 on the other side.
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
#include "code_pages/utf8.h"

namespace {

struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A converter that stops at anything it cannot map, or null.
Converter Open(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// What ICU makes of one EBCDIC byte.
UChar IcuCharacter(UConverter* converter, unsigned char byte) {
    UChar character[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    const char source = static_cast<char>(byte);
    const int32_t length = ucnv_toUChars(converter, character, 4, &source, 1, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(length, 1);
    return character[0];
}

// ICU's bytes for one character; empty when the page lacks it.
std::string IcuBytes(UConverter* converter, char32_t character) {
    const UChar source = static_cast<UChar>(character);
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    const int32_t length = ucnv_fromUChars(converter, bytes, sizeof bytes, &source, 1, &status);
    return U_SUCCESS(status) ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

// The bytes of `text` converted from `from` to `to` by ICU.
std::string IcuConvert(const char* to, const char* from, const std::string& text) {
    std::vector<char> out(text.size() * 4 + 16);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return std::string(out.data(), static_cast<std::size_t>(length));
}

std::string AllBytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

// Compares `tables` of `page` with ICU's converter `name`, both ways.
void ExpectSameAsIcu(const CodePage& page, const ByteTables& tables, const std::string& name) {
    const Converter converter = Open(name);
    ASSERT_NE(converter, nullptr) << name;
    for (int byte = 0; byte < 256; ++byte) {
        const unsigned char form = tables.from_ebcdic[byte];
        const char32_t character = FormCharacter(page, form);
        EXPECT_EQ(IcuCharacter(converter.get(), static_cast<unsigned char>(byte)), character)
            << name << " byte " << byte;
        EXPECT_EQ(IcuBytes(converter.get(), character), std::string(1, static_cast<char>(byte)))
            << name << " " << CharacterName(character);
        EXPECT_EQ(tables.to_ebcdic[form], byte) << name << " round trip of byte " << byte;
    }
}

TEST(CodePagesAgainstIcu, EveryByteBothWays) {
    for (const CodePage& page : kCodePages) {
        ExpectSameAsIcu(page, TablesFor(&page, false), page.icu_name);
    }
}

TEST(CodePagesAgainstIcu, SwappedLfAndNlAsIcusSwaplfnl) {
    int compared = 0;
    for (const CodePage& page : kCodePages) {
        const std::string swapped = std::string(page.icu_name) + ",swaplfnl";
        // ICU offers the option only for the pages whose NL and LF it knows.
        if (Open(swapped) == nullptr) continue;
        ExpectSameAsIcu(page, TablesFor(&page, true), swapped);
        ++compared;
    }
    EXPECT_GE(compared, 12);  // 037, 1047 and 1140 to 1149
}

// The Latin-1 characters and the euro sign: a page lacks exactly those ICU
// cannot convert.
TEST(CodePagesAgainstIcu, LacksWhatIcuLacks) {
    for (const CodePage& page : kCodePages) {
        const Converter converter = Open(page.icu_name);
        ASSERT_NE(converter, nullptr);
        std::vector<char32_t> characters{kEuroSign};
        for (char32_t c = 0; c < 0x100; ++c) characters.push_back(c);
        for (const char32_t character : characters) {
            const UChar utf16 = static_cast<UChar>(character);
            char utf8[4];
            UErrorCode status = U_ZERO_ERROR;
            int32_t size = 0;
            u_strToUTF8(utf8, sizeof utf8, &size, &utf16, 1, &status);
            ASSERT_TRUE(U_SUCCESS(status));
            unsigned char form[4];
            const Decoded decoded = DecodeUtf8(page, reinterpret_cast<const unsigned char*>(utf8),
                                               static_cast<std::size_t>(size), form, false, 0);
            EXPECT_EQ(decoded.refused, IcuBytes(converter.get(), character).empty())
                << page.name << " " << CharacterName(character);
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
    unsigned char form[4];
    const Decoded decoded = DecodeUtf8(page, utf8, static_cast<std::size_t>(size), form, substituting, 0x1A);
    if (decoded.refused || decoded.substituted > 0) return Fate::Refused;
    return decoded.written == 0 ? Fate::Dropped : Fate::Converted;
}

// Every code point that a page lacks is refused, or substituted, except
// those that ICU drops even with its stop callback (U+FEFF, U+200B, ...),
// which the decoder drops too, substituting or not. One page without the
// euro and one with it: the others lack the same characters.
TEST(CodePagesAgainstIcu, DropsWhatIcuDrops) {
    for (const char* name : {"037", "1140"}) {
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

// Every EBCDIC byte to UTF-8 and back, against ICU's UTF-8.
TEST(CodePagesAgainstIcu, Utf8BothWays) {
    const std::string ebcdic = AllBytes();
    for (const CodePage& page : kCodePages) {
        const ByteTables tables = TablesFor(&page, false);
        unsigned char form[256];
        TranslateBytes(tables.from_ebcdic, reinterpret_cast<const unsigned char*>(ebcdic.data()), form, 256);
        unsigned char encoded[256 * kMostUtf8PerByte];
        const std::size_t size = EncodeUtf8(page, form, 256, encoded);
        const std::string utf8 = IcuConvert("UTF-8", page.icu_name, ebcdic);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(encoded), size), utf8) << page.name;

        const std::vector<unsigned char> in(utf8.begin(), utf8.end());
        std::vector<unsigned char> back(in.size());
        const Decoded decoded = DecodeUtf8(page, in.data(), in.size(), back.data(), false, 0);
        ASSERT_FALSE(decoded.refused) << decoded.refusal.what;
        ASSERT_EQ(decoded.written, 256u);
        TranslateBytes(tables.to_ebcdic, back.data(), back.data(), 256);
        EXPECT_EQ(std::string(back.begin(), back.begin() + 256), ebcdic) << page.name;
    }
}

// Substitution replaces what ICU's UTF-8 converter replaces: one character
// for each maximal ill-formed subsequence.
TEST(CodePagesAgainstIcu, SubstitutesAsIcuReplaces) {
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
        const Converter utf8(ucnv_open("UTF-8", &status));
        const int32_t length =
            ucnv_toUChars(utf8.get(), reinterpret_cast<UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                          input.data(), static_cast<int32_t>(input.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        std::uint64_t replaced = 0;
        for (int32_t i = 0; i < length; ++i) replaced += utf16[static_cast<std::size_t>(i)] == u'\uFFFD';
        EXPECT_EQ(decoded.substituted, replaced) << input;
        EXPECT_EQ(decoded.written, static_cast<std::size_t>(length)) << input;
    }
}

}  // namespace
