// Field values both ways: the bytes of every usage and sign form to the
// exact number, invalid bytes to their reasons, numbers to bytes and what
// does not fit to its message, and floating point through IBM's
// hexadecimal format by values it holds exactly and by the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "copybook/field_encode.h"
#include "copybook/floats.h"
#include "copybook/mixed_items.h"
#include "copybook_support.h"

using namespace copybook;
using namespace copybook_test;

namespace {

NumberFormat FormatOf(const std::string& clauses, FloatFormat floats = FloatFormat::Hexadecimal) {
    return NumberFormatOf(Field(clauses), floats);
}

// The decoded text, "null" for no value, "invalid: why" for bad bytes.
std::string Decode(const NumberFormat& format, const std::vector<unsigned char>& bytes) {
    EXPECT_EQ(bytes.size(), format.size);
    std::string text(NumberTextBound(format), '\0');
    char* end = text.data();
    switch (DecodeNumber(format, bytes.data(), end)) {
    case FieldStatus::Value:
        text.resize(static_cast<std::size_t>(end - text.data()));
        EXPECT_LE(text.size(), NumberTextBound(format));
        return text;
    case FieldStatus::Null:
        return "null";
    case FieldStatus::Invalid:
        break;
    }
    return "invalid: " + DescribeInvalid(format, bytes.data());
}

struct Case {
    const char* clauses;
    const char* input;
    const char* expected;
};

TEST(CopybookValues, BytesToValues) {
    const Case cases[] = {
        // Zoned decimal: F zones, the sign in the last zone or the first.
        {"PIC 9(3)", "F1F2F3", "123"},
        {"PIC 9(3)", "F0F0F0", "0"},
        {"PIC 9(5)", "F0F0F1F0F0", "100"},
        {"PIC S9(3)", "F1F2C3", "123"},
        {"PIC S9(3)", "F1F2D3", "-123"},
        {"PIC S9(3)", "F1F2A3", "123"},
        {"PIC S9(3)", "F1F2B3", "-123"},
        {"PIC S9(3)", "F1F2E3", "123"},
        {"PIC S9(3)", "F1F2F3", "123"},
        {"PIC S9(3)", "F0F0D0", "0"},
        {"PIC S9(3) SIGN LEADING", "D1F2F3", "-123"},
        {"PIC S9(3) SIGN TRAILING SEPARATE", "F1F2F360", "-123"},
        {"PIC S9(3) SIGN TRAILING SEPARATE", "F1F2F34E", "123"},
        {"PIC S9(3) SIGN LEADING SEPARATE", "60F1F2F3", "-123"},
        {"PIC S9(3)V99", "F0F0F1F2D5", "-1.25"},
        {"PIC 9(3)V99", "F0F0F0F0F0", "0.00"},
        {"PIC S9(3)V99", "F0F0F0F0D0", "0.00"},
        {"PIC SV9(3)", "F0F0D5", "-0.005"},
        {"PIC 9(3)PP", "F1F2F3", "12300"},
        {"PIC 9(3)PP", "F0F0F0", "0"},
        {"PIC PP99", "F1F2", "0.0012"},
        {"PIC SVPP9", "D7", "-0.007"},
        {"PIC 9(31)", "F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F9", "9999999999999999999999999999999"},
        {"PIC 9(3)", "404040", "null"},
        {"PIC S9(3)V9", "00000000", "null"},
        {"PIC 9(3) BLANK WHEN ZERO", "404040", "0"},
        // Packed decimal: two digits a byte, the sign nibble last.
        {"PIC S9(5) COMP-3", "12345C", "12345"},
        {"PIC S9(5) COMP-3", "12345D", "-12345"},
        {"PIC S9(5) COMP-3", "12345F", "12345"},
        {"PIC S9(5) COMP-3", "12345A", "12345"},
        {"PIC S9(5) COMP-3", "12345B", "-12345"},
        {"PIC S9(5) COMP-3", "12345E", "12345"},
        {"PIC 9(5) COMP-3", "00001F", "1"},
        {"PIC S9(4) COMP-3", "01234C", "1234"},
        {"PIC S9(7)V99 COMP-3", "000012345C", "123.45"},
        {"PIC S9(7)V99 COMP-3", "000000000D", "0.00"},
        {"PIC S9(3)PP COMP-3", "123D", "-12300"},
        {"PIC S9(18) COMP-3", "0999999999999999999C", "999999999999999999"},
        {"PIC S9(31) COMP-3", "9999999999999999999999999999999D", "-9999999999999999999999999999999"},
        {"PIC S9(5) COMP-3", "404040", "null"},
        {"PIC S9(5) COMP-3", "000000", "null"},
        {"PIC S9(5) COMP-3", "00000C", "0"},
        {"PIC S9(4) COMP-3", "99999C", "99999"},  // the pad nibble as stored
        // Binary: big-endian two's complement, as stored past the picture.
        {"PIC S9(4) COMP", "7FFF", "32767"},
        {"PIC S9(4) COMP", "8000", "-32768"},
        {"PIC S9(4) COMP", "FFFF", "-1"},
        {"PIC S9(4) COMP", "0000", "0"},
        {"PIC 9(4) COMP", "FFFF", "65535"},
        {"PIC S9(9) BINARY", "FFFFFFFE", "-2"},
        {"PIC 9(9) COMP-4", "3B9AC9FF", "999999999"},
        {"PIC S9(18) COMP", "8000000000000000", "-9223372036854775808"},
        {"PIC 9(18) COMP", "FFFFFFFFFFFFFFFF", "18446744073709551615"},
        {"PIC S9(5)V99 COMP", "00003039", "123.45"},
        {"PIC S9(5)V99 COMP", "FFFFFFFF", "-0.01"},
        {"PIC S9(3)PP COMP", "0001", "100"},
        {"PIC S9(4) COMP-5", "FFFE", "-2"},
        {"PIC 9(4) COMP-5", "FFFF", "65535"},
        {"PIC S9(4) COMP", "4040", "16448"},  // binary has no null: every pattern is a value
        // Hexadecimal floating point, values it holds exactly.
        {"COMP-1", "41100000", "1"},
        {"COMP-1", "C276A000", "-118.625"},
        {"COMP-1", "40800000", "0.5"},
        {"COMP-1", "42640000", "100"},
        {"COMP-1", "41080000", "0.5"},  // unnormalized
        {"COMP-1", "3F400000", "0.015625"},
        {"COMP-1", "00000000", "0"},
        {"COMP-1", "80000000", "0"},
        {"COMP-1", "00100000", "5.397605e-79"},
        {"COMP-1", "7FFFFFFF", "7.237005e+75"},
        {"COMP-1", "46989680", "10000000"},
        {"COMP-2", "4110000000000000", "1"},
        {"COMP-2", "C276A00000000000", "-118.625"},
        {"COMP-2", "5001000000000000", "72057594037927940"},  // 2^56, unnormalized
        {"COMP-2", "3FFFFFFFFFFFFFFF", "0.062499999999999999"},
        {"COMP-2", "401999999999999A", "0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(FormatOf(c.clauses), Hex(c.input)), c.expected) << c.clauses << " " << c.input;
    }
}

TEST(CopybookValues, IeeeFloatingPoint) {
    const Case cases[] = {
        {"COMP-1", "3F800000", "1"},
        {"COMP-1", "C0490FDB", "-3.1415927"},
        {"COMP-1", "80000000", "0"},
        {"COMP-1", "00000001", "1e-45"},
        {"COMP-2", "3FF0000000000000", "1"},
        {"COMP-2", "3FB999999999999A", "0.1"},
        {"COMP-2", "7FF0000000000000", "invalid: an IEEE infinity or NaN, which has no number"},
        {"COMP-1", "7FC00000", "invalid: an IEEE infinity or NaN, which has no number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(FormatOf(c.clauses, FloatFormat::Ieee), Hex(c.input)), c.expected) << c.clauses << " " << c.input;
    }
}

TEST(CopybookValues, InvalidBytes) {
    const Case cases[] = {
        {"PIC 9(3)", "F1FAF3", "byte FA holds no digit"},
        {"PIC 9(3)", "F1C2F3", "byte C2 has zone C, not F"},
        {"PIC 9(3)", "F1F2C3", "byte C3 has zone C, not F"},
        {"PIC 9(3)", "F140F3", "byte 40 has zone 4, not F"},
        {"PIC S9(3)", "F1F293", "the sign zone 9 is not C, A, E, F, D or B"},
        {"PIC S9(3)", "D1F2F3", "byte D1 has zone D, not F"},
        {"PIC S9(3) SIGN LEADING", "F1F2D3", "byte D3 has zone D, not F"},
        {"PIC S9(3) SIGN TRAILING SEPARATE", "F1F2F34B", "the sign byte 4B is neither + (4E) nor - (60)"},
        {"PIC S9(3) SIGN LEADING SEPARATE", "F1F2F3F4", "the sign byte F1 is neither + (4E) nor - (60)"},
        {"PIC S9(3) COMP-3", "1A3C", "nibble A is not a digit"},
        {"PIC S9(3) COMP-3", "1234", "the sign nibble 4 is not C, A, E, F, D or B"},
        {"PIC S9(3) COMP-3", "12FC", "nibble F is not a digit"},
        {"PIC 9(3) COMP-3", "123D", "the sign nibble D is negative in an unsigned item"},
    };
    for (const Case& c : cases) {
        const NumberFormat format = FormatOf(c.clauses);
        EXPECT_EQ(Decode(format, Hex(c.input)), std::string("invalid: ") + c.expected) << c.clauses << " " << c.input;
    }
}

std::string Encode(const NumberFormat& format, const std::string& text, const std::string& picture) {
    std::vector<unsigned char> bytes(format.size, 0xEE);
    const EncodeProblem problem = EncodeNumber(format, text.data(), text.size(), bytes.data());
    if (problem != EncodeProblem::None) return DescribeProblem(problem, format, picture);
    return HexOf(bytes);
}

TEST(CopybookValues, ValuesToBytes) {
    const Case cases[] = {
        {"PIC S9(3)", "-123", "F1F2D3"},
        {"PIC S9(3)", "123", "F1F2C3"},
        {"PIC S9(3)", "-0", "F0F0C0"},
        {"PIC 9(3)", "7", "F0F0F7"},
        {"PIC 9(3)", "007", "F0F0F7"},
        {"PIC 9(3)", "+7", "F0F0F7"},
        {"PIC S9(3) SIGN LEADING", "-5", "D0F0F5"},
        {"PIC S9(3) SIGN LEADING SEPARATE", "-5", "60F0F0F5"},
        {"PIC S9(3) SIGN TRAILING SEPARATE", "5", "F0F0F54E"},
        {"PIC S9(3)V99", "1.5", "F0F0F1F5C0"},
        {"PIC S9(3)V99", "-0.00", "F0F0F0F0C0"},
        {"PIC S9(3)V99", "1.5e1", "F0F1F5F0C0"},
        {"PIC S9(3)V99", "1250E-3", "F0F0F1F2C5"},
        {"PIC S9(3)V99", ".5", "F0F0F0F5C0"},
        {"PIC 9(3)PP", "12300", "F1F2F3"},
        {"PIC 9(3)PP", "1.23e4", "F1F2F3"},
        {"PIC PP99", "0.0012", "F1F2"},
        {"PIC 9(3) BLANK WHEN ZERO", "0", "404040"},
        {"PIC S9(5) COMP-3", "-12345", "12345D"},
        {"PIC S9(5) COMP-3", "0", "00000C"},
        {"PIC 9(4) COMP-3", "12", "00012F"},
        {"PIC S9(7)V99 COMP-3", "-1234567.89", "123456789D"},
        {"PIC S9(4) COMP", "-1", "FFFF"},
        {"PIC 9(4) COMP", "9999", "270F"},
        {"PIC S9(9) COMP", "-999999999", "C4653601"},
        {"PIC S9(5)V99 COMP", "-0.01", "FFFFFFFF"},
        {"PIC S9(18) COMP", "999999999999999999", "0DE0B6B3A763FFFF"},
        {"PIC S9(4) COMP-5", "-32768", "8000"},
        {"PIC 9(4) COMP-5", "65535", "FFFF"},
        {"PIC S9(18) COMP-5", "-9223372036854775808", "8000000000000000"},
        {"PIC 9(18) COMP-5", "18446744073709551615", "FFFFFFFFFFFFFFFF"},
        {"COMP-1", "1", "41100000"},
        {"COMP-1", "-118.625", "C276A000"},
        {"COMP-1", "0.1", "4019999A"},
        {"COMP-1", "0", "00000000"},
        {"COMP-1", "1e-90", "00000000"},
        {"COMP-2", "0.1", "401999999999999A"},
        {"COMP-2", "72057594037927936", "4F10000000000000"},
        {"COMP-2", "1E-80", "00004BE2B05D3585"},  // below the smallest normal value
    };
    for (const Case& c : cases) {
        const Item item = Field(c.clauses);
        EXPECT_EQ(Encode(NumberFormatOf(item, FloatFormat::Hexadecimal), c.input, item.picture), c.expected)
            << c.clauses << " " << c.input;
    }
    const Item single = Field("COMP-1");
    EXPECT_EQ(Encode(NumberFormatOf(single, FloatFormat::Ieee), "1", ""), "3F800000");
    EXPECT_EQ(Encode(NumberFormatOf(single, FloatFormat::Ieee), "-1e-50", ""), "80000000");
    const Item wide = Field("COMP-2");
    EXPECT_EQ(Encode(NumberFormatOf(wide, FloatFormat::Ieee), "0.1", ""), "3FB999999999999A");
}

TEST(CopybookValues, WhatDoesNotFit) {
    const Case cases[] = {
        {"PIC S9(3)", "1234", "has more digits than PIC S9(3) holds"},
        {"PIC S9(3)V99", "1.234", "has more decimals than PIC S9(3)V99 holds"},
        {"PIC S9(3)V99", "1000", "has more digits than PIC S9(3)V99 holds"},
        {"PIC 9(3)", "-1", "is negative, and PIC 9(3) has no sign"},
        {"PIC 9(3)", "abc", "is not a number"},
        {"PIC 9(3)", "1.2.3", "is not a number"},
        {"PIC 9(3)", "", "is not a number"},
        {"PIC 9(3)", "1e", "is not a number"},
        {"PIC 9(3)PP", "12345", "has more decimals than PIC 9(3)PP holds"},
        {"PIC PP99", "0.1", "has more digits than PIC PP99 holds"},
        {"PIC S9(4) COMP", "10000", "has more digits than PIC S9(4) holds"},
        {"PIC S9(4) COMP-5", "32768", "is beyond what COMP-5 PIC S9(4) holds in 2 bytes"},
        {"PIC 9(4) COMP-5", "-1", "is negative, and PIC 9(4) has no sign"},
        {"PIC S9(5) COMP-3", "123456", "has more digits than PIC S9(5) holds"},
        {"PIC S9(5) COMP-3", "1e999999999", "has more digits than PIC S9(5) holds"},
        {"COMP-1", "1e80", "is beyond the largest value COMP-1 holds"},
        {"COMP-2", "-8e75", "is beyond the largest value COMP-2 holds"},
    };
    for (const Case& c : cases) {
        const Item item = Field(c.clauses);
        EXPECT_EQ(Encode(NumberFormatOf(item, FloatFormat::Hexadecimal), c.input, item.picture), c.expected)
            << c.clauses << " " << c.input;
    }
}

// Text items of mixed pages, both ways: PIC X as mixed text with SO/SI,
// PIC G and N as pairs alone. The bytes are ICU's (uconv -t ibm-PAGE) for
// each text, without SO and SI for pairs.
struct TextCase {
    const char* page;
    ItemText form;
    const char* bytes;
    const char* text;
};

TextTables TablesOf(const char* page) {
    TextTables tables;
    EXPECT_TRUE(MakeTextTables(page, tables)) << page;
    return tables;
}

// The item's text, or "invalid: why".
std::string DecodeItem(const char* page, ItemText form, const std::vector<unsigned char>& bytes, bool trim) {
    const TextTables tables = TablesOf(page);
    std::vector<unsigned char> out(MostItemUtf8(bytes.size()));
    const ItemDecoding decoded = DecodeItemText(tables, form, bytes.data(), bytes.size(), trim, out.data());
    if (!decoded.invalid.empty()) return "invalid: " + decoded.invalid;
    EXPECT_LE(decoded.written, out.size());
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded.written));
}

// The item's bytes, in hex, of `text` in an item of `room` bytes, or
// "refused: why"; "used N" when the text takes more than the room.
std::string EncodeItem(const char* page, ItemText form, const std::string& text, std::size_t room) {
    const TextTables tables = TablesOf(page);
    std::vector<unsigned char> out(room, 0xEE);
    std::vector<unsigned char> scratch;
    const ItemEncoding encoded = EncodeItemText(tables, form, text.data(), text.size(), out.data(), room, scratch);
    if (!encoded.refused.empty()) return "refused: " + encoded.refused;
    if (encoded.used > room) {
        EXPECT_EQ(HexOf(out), HexOf(std::vector<unsigned char>(room, 0xEE))) << "wrote past a text too long";
        return "used " + std::to_string(encoded.used);
    }
    out.resize(encoded.used);
    return HexOf(out);
}

TEST(CopybookValues, MixedAndDoubleByteText) {
    const TextCase cases[] = {
        {"930", ItemText::Mixed, "", ""},
        {"930", ItemText::Mixed, "C1C2C3", "ABC"},
        {"930", ItemText::Mixed, "C10E456245660FC2", "A日本B"},
        {"930", ItemText::Mixed, "86918696", "ｶﾀｶﾅ"},  // half-width katakana: single bytes
        {"930", ItemText::Mixed, "E3D6D2E8D6400E455745750F", "TOKYO 東京"},
        {"930", ItemText::Mixed, "0E45620F7F0E45660F", "日\"本"},
        {"930", ItemText::Pairs, "45624566", "日本"},
        {"930", ItemText::Pairs, "4386439143864396", "カタカナ"},
        {"930", ItemText::Pairs, "42C142C2", "ＡＢ"},
        {"930", ItemText::Pairs, "40404562", "　日"},  // a leading double-byte space stays
        {"1399", ItemText::Mixed, "E39692A896400E455745750F", "Tokyo 東京"},
        {"1399", ItemText::Mixed, "6676668C", "ｶﾀｶﾅ"},
        {"1399", ItemText::Pairs, "45624566", "日本"},
        {"933", ItemText::Mixed, "0EACE1B6890F40E28596A493", "서울 Seoul"},
        {"933", ItemText::Pairs, "D0658A82B4E1", "한국어"},
        {"937", ItemText::Mixed, "0E4D5A4D410F40E38189978589", "台北 Taipei"},
        {"937", ItemText::Pairs, "4C844CC5", "中文"},
        {"935", ItemText::Pairs, "49514FA8", "北京"},
    };
    for (const TextCase& c : cases) {
        const std::vector<unsigned char> bytes = Hex(c.bytes);
        EXPECT_EQ(DecodeItem(c.page, c.form, bytes, true), c.text) << c.page << " " << c.bytes;
        EXPECT_EQ(EncodeItem(c.page, c.form, c.text, bytes.size()), c.bytes) << c.page << " " << c.text;
    }
    // Trailing spaces kept.
    EXPECT_EQ(DecodeItem("930", ItemText::Mixed, Hex("0E45620F4040"), false), "日  ");
    EXPECT_EQ(DecodeItem("930", ItemText::Pairs, Hex("456240404040"), false), "日　　");
}

// Bytes that do not come back as they were: trailing spaces go (single
// ones after the last SI, pairs of 0x40 in an item of pairs, but not a
// double-byte space in SO ... SI), and malformed items say why.
TEST(CopybookValues, MixedAndDoubleByteTextOneWay) {
    const TextCase trimmed[] = {
        {"930", ItemText::Mixed, "0E45620F4040", "日"},
        {"930", ItemText::Mixed, "0E456240400F40", "日　"},
        {"930", ItemText::Pairs, "456240404040", "日"},
        {"930", ItemText::Pairs, "40404040", ""},
    };
    for (const TextCase& c : trimmed) EXPECT_EQ(DecodeItem(c.page, c.form, Hex(c.bytes), true), c.text) << c.bytes;
    const struct {
        const char* bytes;
        const char* why;
    } mixed[] = {
        {"0E45620E45660F", "shift-out (0x0E) inside shift-out at byte 4 of the item"},
        {"C10FC2", "shift-in (0x0F) without shift-out at byte 2 of the item"},
        {"0E4562450F", "byte 0x45 before shift-in (0x0F) is half a pair at byte 4 of the item"},
        {"C10EFEFE0F", "pair 0xFEFE has no character in code page 930 at byte 3 of the item"},
        {"C10E4562", "shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text"},
        {"C10E456245", "byte 0x45 at the end of the text is half a pair"},
    };
    for (const auto& c : mixed) {
        EXPECT_EQ(DecodeItem("930", ItemText::Mixed, Hex(c.bytes), true), std::string("invalid: ") + c.why) << c.bytes;
    }
    // In an item of pairs every fault is a pair's, SO and SI among them.
    const struct {
        const char* page;
        const char* bytes;
        const char* pair;
        int at;
    } pairs[] = {
        {"930", "45620E45", "0x0E45", 3},
        {"930", "0F404562", "0x0F40", 1},
        {"930", "4562FEFE", "0xFEFE", 3},
        {"933", "D065400F", "0x400F", 3},
    };
    for (const auto& c : pairs) {
        EXPECT_EQ(DecodeItem(c.page, ItemText::Pairs, Hex(c.bytes), true),
                  std::string("invalid: pair ") + c.pair + " has no character in code page " + c.page + " at byte " +
                      std::to_string(c.at) + " of the item")
            << c.bytes;
    }
    // Text that has no bytes of its kind, or takes more than the item's room.
    const struct {
        ItemText form;
        const char* text;
        std::size_t room;
        const char* expected;
    } encodings[] = {
        {ItemText::Pairs, "日A", 8, "refused: U+0041 has no double-byte pair in code page 930"},
        {ItemText::Pairs, "日 本", 8, "refused: U+0020 has no double-byte pair in code page 930"},
        {ItemText::Pairs, "日€", 8, "refused: U+20AC has no byte in code page 930"},
        {ItemText::Mixed, "A€", 8, "refused: U+20AC has no byte in code page 930"},
        {ItemText::Pairs, "日本", 2, "used 4"},
        {ItemText::Mixed, "A日本", 6, "used 7"},  // SO and SI count
        {ItemText::Mixed, "A日本", 7, "C10E456245660F"},
    };
    for (const auto& e : encodings) {
        EXPECT_EQ(EncodeItem("930", e.form, e.text, e.room), e.expected) << e.text;
    }
}

// Every hexadecimal value's text reads back to the same bits: a sample of
// normalized values over the whole range of exponents, COMP-1 and COMP-2.
TEST(CopybookValues, HexFloatRoundTrip) {
    std::mt19937_64 random(24);
    for (const int digits : {kHexFloatDigits, kHexDoubleDigits}) {
        const int bits = 4 * digits;
        for (int n = 0; n < 20000; ++n) {
            std::uint64_t fraction = random() & ((std::uint64_t{1} << bits) - 1);
            fraction |= std::uint64_t{1} << (bits - 4 + static_cast<int>(random() % 4));  // a leading digit 1 to 8
            fraction &= (std::uint64_t{1} << bits) - 1;
            if (fraction >> (bits - 4) == 0) fraction |= std::uint64_t{1} << (bits - 4);
            const std::uint64_t value = (random() & 1) << (bits + 7) | (random() & 0x7F) << bits | fraction;
            char text[kFloatTextBound];
            char* end = WriteHexFloat(text, value, digits);
            DecimalNumber number;
            ASSERT_TRUE(ParseDecimal(text, static_cast<std::size_t>(end - text), number)) << std::string(text, static_cast<std::size_t>(end - text));
            std::uint64_t back = 0;
            ASSERT_TRUE(EncodeHexFloat(number, digits, back));
            ASSERT_EQ(back, value) << std::string(text, static_cast<std::size_t>(end - text));
        }
    }
}

// Edge values of the rounding: halfway between two COMP-1 values goes to
// the even one, just past halfway to the nearer.
TEST(CopybookValues, HexFloatRoundsToNearest) {
    const NumberFormat single = FormatOf("COMP-1");
    // 1 + 2^-21 is halfway between 0x41100000 and 0x41100001.
    EXPECT_EQ(Encode(single, "1.000000476837158203125", ""), "41100000");
    EXPECT_EQ(Encode(single, "1.000000476837158203126", ""), "41100001");
    // 1 + 3 * 2^-21 is halfway between ...01 and ...02: to the even one.
    EXPECT_EQ(Encode(single, "1.000001430511474609375", ""), "41100002");
    // Rounding up past FFFFFF carries into the exponent.
    EXPECT_EQ(Encode(single, "15.99999999", ""), "42100000");
}

}  // namespace
