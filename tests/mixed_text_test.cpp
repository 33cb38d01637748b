// Mixed SO/SI text on its own, a buffer at a time: each fault refused at
// its offset in the text wherever the buffers are cut, or substituted; the
// shifts written around runs of pairs; a text that starts shifted out, as
// a field of pairs alone does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"
#include "code_pages/mixed_text.h"

namespace {

const CodePage& Page(const char* name) { return *FindCodePage(name); }

struct Outcome {
    std::string utf8;
    bool refused = false;
    std::uint64_t fault = 0;
    std::string what;
    std::uint64_t substituted = 0;
};

// `ebcdic` to UTF-8 in 930 in two buffers cut at `cut`, then ended.
Outcome ToUtf8(const std::string& ebcdic, std::size_t cut, bool substituting, MixedReading state = {}) {
    const CodePage& page = Page("930");
    const ByteTables tables = TablesFor(&page, false);
    Outcome outcome;
    const std::string parts[] = {ebcdic.substr(0, cut), ebcdic.substr(cut)};
    for (const std::string& part : parts) {
        std::vector<unsigned char> out(MostUtf8ForMixed(part.size()));
        const MixedEncoded encoded =
            EncodeUtf8Mixed(page, tables, state, reinterpret_cast<const unsigned char*>(part.data()), part.size(),
                            out.data(), substituting);
        EXPECT_LE(encoded.written, out.size());
        outcome.utf8.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(encoded.written));
        outcome.substituted += encoded.substituted;
        if (encoded.refused) {
            outcome.refused = true;
            outcome.fault = encoded.fault;
            outcome.what = encoded.what;
            return outcome;
        }
    }
    std::vector<unsigned char> out(MostUtf8ForMixed(0));
    const MixedEncoded ended = EndEncodeUtf8Mixed(page, state, out.data(), substituting);
    outcome.utf8.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(ended.written));
    outcome.substituted += ended.substituted;
    outcome.refused = ended.refused;
    outcome.fault = ended.fault;
    outcome.what = ended.what;
    return outcome;
}

// 0x4541 is U+4E00 (E4 B8 80), 0xC1 is A.
TEST(MixedText, FaultsRefusedAtTheirOffsetWhereverCut) {
    struct Case {
        std::string ebcdic;
        std::uint64_t fault;
        std::string what;
        std::string substituted;
    };
    const Case cases[] = {
        {"\xC1\x0E\x0E\x45\x41\x0F", 2, "shift-out (0x0E) inside shift-out", "A\x1A\xE4\xB8\x80"},
        {"\xC1\x0F", 1, "shift-in (0x0F) without shift-out", "A\x1A"},
        {"\x0E\x45\x41\x45\x0F", 3, "byte 0x45 before shift-in (0x0F) is half a pair", "\xE4\xB8\x80\x1A"},
        {"\x0E\x45\x25\xC1", 1, "byte 0x45 before the line end is half a pair", "\x1A\x1A\nA"},
        {"\x0E\x45\x41\x0D\x25", 3, "shift-out (0x0E) not closed by shift-in (0x0F) before the line end",
         "\xE4\xB8\x80\x1A\r\n"},
        {"\x0E\xFE\xFE\x0F", 1, "pair 0xFEFE has no character in code page 930", "\xEF\xBF\xBD"},
        // Leads past the table's rows, and below the pairs' bytes.
        {"\x0E\xFF\x45\x0F", 1, "pair 0xFF45 has no character in code page 930", "\xEF\xBF\xBD"},
        {"\x0E\x30\x45\x0F", 1, "pair 0x3045 has no character in code page 930", "\xEF\xBF\xBD"},
        {"\x0E\x45\x20\x0F", 1, "pair 0x4520 has no character in code page 930", "\xEF\xBF\xBD"},
        {"\xC1\x57", 1, "EBCDIC 0x57 has no character in code page 930", "A\x1A"},
        {"\xC1\x0E\x45\x41", 4, "shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text",
         "A\xE4\xB8\x80\x1A"},
        {"\x0E\x45\x41\x45", 3, "byte 0x45 at the end of the text is half a pair", "\xE4\xB8\x80\x1A\x1A"},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.ebcdic.size(); ++cut) {
            const Outcome refused = ToUtf8(c.ebcdic, cut, false);
            EXPECT_TRUE(refused.refused) << c.what << " cut at " << cut;
            EXPECT_EQ(refused.fault, c.fault) << c.what << " cut at " << cut;
            EXPECT_EQ(refused.what, c.what) << " cut at " << cut;
            const Outcome substituted = ToUtf8(c.ebcdic, cut, true);
            EXPECT_FALSE(substituted.refused);
            EXPECT_EQ(substituted.utf8, c.substituted) << c.what << " cut at " << cut;
            EXPECT_GE(substituted.substituted, 1u) << c.what;
        }
    }
}

// Well-formed text, cut anywhere, decodes alike; the line ends in
// single-byte state and the next line starts in it.
TEST(MixedText, WellFormedTextCutAnywhere) {
    const std::string ebcdic = "\xC1\x0E\x45\x41\x40\x40\x45\x41\x0F\x25\x0E\x45\x41\x0F\xC1";
    const std::string utf8 = "A\xE4\xB8\x80\xE3\x80\x80\xE4\xB8\x80\n\xE4\xB8\x80" "A";
    for (std::size_t cut = 0; cut <= ebcdic.size(); ++cut) {
        const Outcome outcome = ToUtf8(ebcdic, cut, false);
        EXPECT_FALSE(outcome.refused) << outcome.what;
        EXPECT_EQ(outcome.utf8, utf8) << "cut at " << cut;
    }
}

// A field of pairs alone (no SO or SI) reads from double-byte state.
TEST(MixedText, TextThatStartsShiftedOut) {
    MixedReading state;
    state.double_byte = true;
    const Outcome outcome = ToUtf8("\x45\x41\x40\x40", 2, false, state);
    EXPECT_EQ(outcome.utf8, "\xE4\xB8\x80\xE3\x80\x80");
    EXPECT_TRUE(outcome.refused);  // it ends shifted out: a field's reader takes that as its end
}

std::string ToEbcdic(const char* page_name, const std::string& utf8, std::size_t cut, bool substituting,
                     bool fallback, bool* refused = nullptr) {
    const CodePage& page = Page(page_name);
    const ByteTables tables = TablesFor(&page, false);
    MixedWriting state;
    std::string ebcdic;
    const std::string parts[] = {utf8.substr(0, cut), utf8.substr(cut)};
    for (const std::string& part : parts) {
        std::vector<unsigned char> out(MostMixedBytes(part.size()));
        const Decoded decoded = DecodeUtf8Mixed(page, tables, state, reinterpret_cast<const unsigned char*>(part.data()),
                                                part.size(), out.data(), substituting, fallback);
        EXPECT_LE(decoded.written, out.size());
        ebcdic.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded.written));
        if (decoded.refused) {
            if (refused != nullptr) *refused = true;
            return ebcdic;
        }
    }
    unsigned char end[kMostMixedEnd];
    ebcdic.append(reinterpret_cast<const char*>(end), EndUtf8Mixed(page, tables, state, end));
    if (refused != nullptr) *refused = false;
    return ebcdic;
}

// SO before a run of pairs, SI before the next single byte and at the
// end; a cut between characters changes nothing; 1390's sequence of two
// code points held across a cut.
TEST(MixedText, ShiftsAroundRunsOfPairs) {
    struct Case {
        const char* page;
        std::string utf8;
        std::string ebcdic;
    };
    const Case cases[] = {
        {"930", "A\xE4\xB8\x80\xE4\xB8\x80\nB", "\xC1\x0E\x45\x41\x45\x41\x0F\x25\xC2"},
        {"930", "\xE4\xB8\x80", "\x0E\x45\x41\x0F"},
        {"1390", "\xE3\x81\x8B\xE3\x82\x9A", "\x0E\xEC\xB5\x0F"},
        {"1390", "\xE3\x81\x8B" "A", "\x0E\x44\x86\x0F\xC1"},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
            if (cut < c.utf8.size() && (static_cast<unsigned char>(c.utf8[cut]) & 0xC0) == 0x80) continue;
            EXPECT_EQ(ToEbcdic(c.page, c.utf8, cut, false, false), c.ebcdic) << c.page << " cut at " << cut;
        }
    }
}

// What 930 lacks: refused; substituted as ICU does, 0x3F up to U+00FF and
// 0xFEFE in SO ... SI past it; converted with --fallback where ICU has one.
TEST(MixedText, LackingSubstitutedOrByFallback) {
    bool refused = false;
    ToEbcdic("930", "A\xC3\x80", 1, false, false, &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(ToEbcdic("930", "A\xC3\x80\xF0\x9F\x98\x80" "B", 1, true, false), "\xC1\x3F\x0E\xFE\xFE\x0F\xC2");
    EXPECT_EQ(ToEbcdic("930", "\xE2\x80\x95", 0, false, true), "\x0E\x44\x4A\x0F");
    ToEbcdic("930", "\xE2\x80\x95", 0, false, false, &refused);
    EXPECT_TRUE(refused);
}

}  // namespace
