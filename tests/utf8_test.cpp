// The UTF-8 decoder and encoder on their own: what they refuse and why,
// what they substitute, characters cut between two reads, and the ASCII
// fast path next to every other character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_pages/code_pages.h"
#include "code_pages/utf8.h"

namespace {

const CodePage& Page(const char* name) { return *FindCodePage(name); }

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Decoded with substitutes, into a buffer of exactly the room promised, so
// that the sanitizers see a write past it.
std::string Decode(const CodePage& page, const std::string& text) {
    const std::vector<unsigned char> bytes = Bytes(text);
    std::vector<unsigned char> out(bytes.size());
    const Decoded decoded = DecodeUtf8(page, bytes.data(), bytes.size(), out.data(), true, '?');
    EXPECT_EQ(decoded.read, bytes.size());
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded.written));
}

TEST(Utf8, RefusesInvalidAndUnmappable) {
    struct Case {
        const char* page;
        std::string input;
        std::size_t offset;   // of the refused character
        std::size_t before;   // characters decoded before it
        std::string what;
    };
    const Case cases[] = {
        {"037", "ab\xC0\xAF", 2, 2, "invalid UTF-8: C0 AF, an overlong form of U+002F"},
        {"037", "\xE0\x80\xAF", 0, 0, "invalid UTF-8: E0 80 AF, an overlong form of U+002F"},
        {"037", "\xF0\x80\x80\xAF", 0, 0, "invalid UTF-8: F0 80 80 AF, an overlong form of U+002F"},
        {"037", "x\xED\xA0\x80", 1, 1, "invalid UTF-8: ED A0 80, the surrogate U+D800"},
        {"037", "\xED\xBF\xBF", 0, 0, "invalid UTF-8: ED BF BF, the surrogate U+DFFF"},
        {"037", "\xF4\x90\x80\x80", 0, 0, "invalid UTF-8: F4 90 80 80, U+110000, past U+10FFFF"},
        {"037", "\xF7\xBF\xBF\xBF", 0, 0, "invalid UTF-8: F7 BF BF BF, U+1FFFFF, past U+10FFFF"},
        {"037", "abc\xE2\x82", 3, 3, "invalid UTF-8: E2 82 starts a sequence of 3 bytes that is cut short"},
        {"037", "\xC3", 0, 0, "invalid UTF-8: C3 starts a sequence of 2 bytes that is cut short"},
        {"037", "\xC3" "A", 0, 0, "invalid UTF-8: C3 starts a sequence of 2 bytes that is cut short"},
        {"037", "\xF0\x9F\x98" "A", 0, 0, "invalid UTF-8: F0 9F 98 starts a sequence of 4 bytes that is cut short"},
        {"037", "\xBF", 0, 0, "invalid UTF-8: byte BF continues no character"},
        {"037", "\xFF", 0, 0, "invalid UTF-8: byte FF never occurs in UTF-8"},
        {"037", "\xE2\x82\xAC", 0, 0, "U+20AC has no byte in code page 037"},
        {"1140", "\xC2\xA4", 0, 0, "U+00A4 has no byte in code page 1140"},
        {"500", "\xC3\xA9\xF0\x9F\x98\x80", 2, 1, "U+1F600 has no byte in code page 500"},
        {"1047", "\xE2\x80\x99", 0, 0, "U+2019 has no byte in code page 1047"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Bytes(c.input);
        std::vector<unsigned char> out(bytes.size());
        const Decoded decoded = DecodeUtf8(Page(c.page), bytes.data(), bytes.size(), out.data(), false, 0);
        EXPECT_TRUE(decoded.refused) << c.what;
        EXPECT_EQ(decoded.refusal.offset, c.offset) << c.what;
        EXPECT_EQ(decoded.read, c.offset) << c.what;
        EXPECT_EQ(decoded.written, c.before) << c.what;
        EXPECT_EQ(decoded.refusal.what, c.what);
    }
}

// One substitute for each maximal ill-formed subsequence (as Unicode
// recommends and ICU and Python do), and for each character the page lacks.
TEST(Utf8, SubstitutesEachMaximalSubpart) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a\xC0\xAF" "b", "a??b"},
        {"\xED\xA0\x80", "???"},
        {"\xE2\x82" "x", "?x"},
        {"\xF0\x9F\x98\x80" "x", "?x"},
        {"\xF4\x90\x80\x80", "????"},
        {"\xE2\x82\xAC\xC3\xA9", "?\xE9"},
        {"\x80\xBF\xFF", "???"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Bytes(c.input);
        std::vector<unsigned char> out(bytes.size());
        const Decoded decoded = DecodeUtf8(Page("037"), bytes.data(), bytes.size(), out.data(), true, '?');
        EXPECT_FALSE(decoded.refused);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded.written)), c.expected);
        std::uint64_t marks = 0;
        for (const char ch : c.expected) marks += ch == '?';
        EXPECT_EQ(decoded.substituted, marks) << c.expected;
    }
}

TEST(Utf8, EuroSignTakesTheEuroSlot) {
    EXPECT_EQ(Decode(Page("1140"), "\xE2\x82\xAC"), "\xA4");
    unsigned char form[] = {kEuroSlot, 0xE9, 'a'};
    unsigned char utf8[sizeof form * kMostUtf8PerByte];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), EncodeUtf8(Page("1148"), form, 3, utf8).written),
              "\xE2\x82\xAC\xC3\xA9" "a");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), EncodeUtf8(Page("500"), form, 3, utf8).written),
              "\xC2\xA4\xC3\xA9" "a");
}

TEST(Utf8, IncompleteTail) {
    struct Case {
        std::string bytes;
        std::size_t tail;
    };
    const Case cases[] = {
        {"", 0},           {"abc", 0},          {"a\xC3", 1},        {"a\xC3\xA9", 0},
        {"\xE2\x82", 2},   {"\xE2\x82\xAC", 0}, {"\xF0\x9F\x98", 3}, {"\xF0\x9F\x98\x80", 0},
        {"\xF0", 1},       {"\x80\x80\x80", 0}, {"a\xFF", 0},        {"\xC3\xA9\xE2", 1},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Bytes(c.bytes);
        EXPECT_EQ(IncompleteTail(bytes.data(), bytes.size()), c.tail) << testing::PrintToString(c.bytes);
    }
}

// A text cut anywhere, the tail held back and put before the rest, decodes
// as the whole text does.
TEST(Utf8, CharactersCutBetweenReads) {
    const std::string text = "ab\xC3\xA9\xE2\x82\xAC" "c\xF0\x9F\x98\x80\xC3\xBF" "d";
    const CodePage& page = Page("1140");
    const std::string whole = Decode(page, text);
    ASSERT_EQ(whole.size(), 8u);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::vector<unsigned char> first = Bytes(text.substr(0, cut));
        const std::size_t tail = IncompleteTail(first.data(), first.size());
        const std::string head = Decode(page, text.substr(0, cut - tail));
        const std::string rest = Decode(page, text.substr(cut - tail));
        EXPECT_EQ(head + rest, whole) << "cut at " << cut;
    }
}

// The block fast path must hand over to the character path wherever the
// first non-ASCII character falls, decoding and encoding.
TEST(Utf8, AsciiBlocksNextToOtherCharacters) {
    const CodePage& page = Page("1140");
    for (std::size_t at = 0; at < 80; ++at) {
        std::string text(100, 'x');
        text.replace(at, 1, "\xE2\x82\xAC");
        std::string form(100, 'x');
        form[at] = static_cast<char>(kEuroSlot);
        EXPECT_EQ(Decode(page, text), form) << at;
        std::vector<unsigned char> utf8(form.size() * kMostUtf8PerByte);
        const std::size_t size =
            EncodeUtf8(page, reinterpret_cast<const unsigned char*>(form.data()), form.size(), utf8.data()).written;
        EXPECT_EQ(std::string(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(size)), text) << at;
    }
}

TEST(CodePageNames, UsualSpellings) {
    for (const char* name : {"037", "37", "cp037", "CP37", "ibm-037", "IBM037", "ibm-37", "Ibm037"}) {
        const CodePage* page = FindCodePage(name);
        ASSERT_NE(page, nullptr) << name;
        EXPECT_EQ(page->number, 37) << name;
    }
    EXPECT_EQ(FindCodePage("IBM-1047")->number, 1047);
    EXPECT_EQ(FindCodePage("cp1149")->number, 1149);
    for (const char* name : {"", "cp", "ibm-", "850", "1150", "037x", "ebcdic", "-37", "0000000037"}) {
        EXPECT_EQ(FindCodePage(name), nullptr) << name;
    }
}

}  // namespace
