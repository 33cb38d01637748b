#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "reference_grids.h"
#include "translate.h"

namespace {

// Reads a 16x16 hex grid: a header line, then rows "N_" of 16 entries.
std::array<std::uint8_t, 256> ParseGrid(const char* text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::array<std::uint8_t, 256> table{};
    for (int row = 0; row < 16; ++row) {
        std::string label;
        in >> label;
        EXPECT_EQ(label, std::string(1, "0123456789ABCDEF"[row]) + "_");
        for (int column = 0; column < 16; ++column) {
            unsigned value = 0;
            in >> std::hex >> value;
            table[static_cast<std::size_t>(row * 16 + column)] = static_cast<std::uint8_t>(value);
        }
    }
    EXPECT_FALSE(in.fail());
    return table;
}

void ExpectTableMatches(const TranslationTable& table, const char* grid) {
    const auto reference = ParseGrid(grid);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[i], reference[static_cast<std::size_t>(i)]) << "entry 0x" << std::hex << i;
    }
}

TEST(TranslationTables, AsciiToEbcdicMatchesReference) {
    ExpectTableMatches(AsciiToEbcdicTable, kAsciiToEbcdicGrid);
}

TEST(TranslationTables, EbcdicToAsciiMatchesReference) {
    ExpectTableMatches(EbcdicToAsciiTable, kEbcdicToAsciiGrid);
}

struct ByteCase {
    const TranslationTable* table;
    unsigned char from;
    unsigned char to;
};

// Bytes whose mapping callers depend on: blanks and newlines, the places
// where this mapping leaves code page 500, and the upper half.
TEST(TranslateBytes, TranslatesTellingBytes) {
    const ByteCase cases[] = {
        {&AsciiToEbcdicTable, 0x20, 0x40}, {&AsciiToEbcdicTable, 0x0A, 0x25},
        {&AsciiToEbcdicTable, 0x09, 0x05}, {&AsciiToEbcdicTable, 0x7F, 0x07},
        {&AsciiToEbcdicTable, 0x21, 0x4F}, {&AsciiToEbcdicTable, 0x7C, 0x6A},
        {&AsciiToEbcdicTable, 0x9F, 0xE1}, {&AsciiToEbcdicTable, 0xA0, 0x41},
        {&AsciiToEbcdicTable, 0xA9, 0x51}, {&AsciiToEbcdicTable, 0xFF, 0xFF},
        {&EbcdicToAsciiTable, 0x15, 0x85}, {&EbcdicToAsciiTable, 0x25, 0x0A},
        {&EbcdicToAsciiTable, 0x41, 0xA0}, {&EbcdicToAsciiTable, 0xE1, 0x9F},
        {&EbcdicToAsciiTable, 0xFF, 0xFF}, {&EbcdicToAsciiTable, 0x00, 0x00},
    };
    for (const ByteCase& c : cases) {
        unsigned char out = 0x5A;
        TranslateBytes(*c.table, &c.from, &out, 1);
        EXPECT_EQ(out, c.to) << "byte 0x" << std::hex << int{c.from};
    }
}

// Bytes of 0x80 and above held in plain (signed) char must index entries
// 128..255, never a negative offset.
TEST(TranslateBytes, IndexesHighBytesFromSignedChars) {
    std::vector<char> text(256);
    for (int i = 0; i < 256; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(i);
    std::vector<unsigned char> out(256);
    TranslateBytes(AsciiToEbcdicTable, reinterpret_cast<const unsigned char*>(text.data()),
                   out.data(), 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)], AsciiToEbcdicTable[i]) << "byte " << i;
    }
}

TEST(TranslateBytes, WritesExactlyCountBytes) {
    for (const std::int32_t count : {-5, -1, 0, 1, 7}) {
        const unsigned char source[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
        std::array<unsigned char, 9> out;
        out.fill(0xEE);
        TranslateBytes(AsciiToEbcdicTable, source, out.data(), count);
        for (std::int32_t i = 0; i < 9; ++i) {
            const unsigned char expected =
                i < count ? AsciiToEbcdicTable[source[i]] : static_cast<unsigned char>(0xEE);
            EXPECT_EQ(out[static_cast<std::size_t>(i)], expected)
                << "count " << count << " position " << i;
        }
    }
}

TEST(TranslateBytes, TranslatesInPlaceAndBack) {
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    const auto original = bytes;
    TranslateBytes(EbcdicToAsciiTable, bytes.data(), bytes.data(), 256);
    EXPECT_NE(bytes, original);
    TranslateBytes(AsciiToEbcdicTable, bytes.data(), bytes.data(), 256);
    EXPECT_EQ(bytes, original);
}

}  // namespace
