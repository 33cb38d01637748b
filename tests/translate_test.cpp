#include <gtest/gtest.h>

#include <cpuid.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "guarded_memory.h"
#include "per_kernel_test.h"
#include "reference_grids.h"
#include "translate_kernels.h"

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

struct KernelCase {
    const char* name;
    TranslationKernel kernel;
    bool needs_avx2;
};

// TranslateBytes and each kernel behind it: the tests below run once for
// each, so that the scalar kernel is tested on a CPU with AVX2 too.
const KernelCase kKernels[] = {
    {"Scalar", TranslateBytesScalar, false},
    {"Avx2", TranslateBytesAvx2, true},
    {"TranslateBytes", TranslateBytes, false},
};

class Kernel : public PerKernel<KernelCase> {
  protected:
    void Translate(const TranslationTable& table, const unsigned char* source,
                   unsigned char* destination, std::int32_t count) const {
        GetParam().kernel(table, source, destination, count);
    }
};

INSTANTIATE_TEST_SUITE_P(TranslateBytes, Kernel, testing::ValuesIn(kKernels), CaseName<KernelCase>);

struct ByteCase {
    const TranslationTable* table;
    unsigned char from;
    unsigned char to;
};

// Bytes whose mapping callers depend on: blanks and newlines, the places
// where this mapping leaves code page 500, and the upper half.
TEST_P(Kernel, TranslatesTellingBytes) {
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
        Translate(*c.table, &c.from, &out, 1);
        EXPECT_EQ(out, c.to) << "byte 0x" << std::hex << int{c.from};
    }
}

// Bytes of 0x80 and above held in plain (signed) char must index entries
// 128..255, never a negative offset.
TEST_P(Kernel, IndexesHighBytesFromSignedChars) {
    std::vector<char> text(256);
    for (int i = 0; i < 256; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(i);
    std::vector<unsigned char> out(256);
    Translate(AsciiToEbcdicTable, reinterpret_cast<const unsigned char*>(text.data()), out.data(),
              256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)], AsciiToEbcdicTable[i]) << "byte " << i;
    }
}

TEST_P(Kernel, WritesExactlyCountBytes) {
    for (const std::int32_t count : {-5, -1, 0, 1, 7}) {
        const unsigned char source[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
        std::array<unsigned char, 9> out;
        out.fill(0xEE);
        Translate(AsciiToEbcdicTable, source, out.data(), count);
        for (std::int32_t i = 0; i < 9; ++i) {
            const unsigned char expected =
                i < count ? AsciiToEbcdicTable[source[i]] : static_cast<unsigned char>(0xEE);
            EXPECT_EQ(out[static_cast<std::size_t>(i)], expected)
                << "count " << count << " position " << i;
        }
    }
}

TEST_P(Kernel, TranslatesInPlaceAndBack) {
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    const auto original = bytes;
    Translate(EbcdicToAsciiTable, bytes.data(), bytes.data(), 256);
    EXPECT_NE(bytes, original);
    Translate(AsciiToEbcdicTable, bytes.data(), bytes.data(), 256);
    EXPECT_EQ(bytes, original);
}

// Where a test puts its buffers: each ends right before an inaccessible page
// and has bytes before it that must stay as they are, or begins right after
// one and has such bytes after it. In place, source and destination are one
// buffer.
struct Placement {
    const char* name;
    bool in_place;
    bool after_guard;
};

constexpr std::size_t kMargin = 64;
constexpr unsigned char kUntouched = 0xA5;

// `count` bytes in a block of their own, with kMargin bytes of kUntouched on
// the side away from the inaccessible page.
struct GuardedBuffer {
    GuardedBlock block;
    unsigned char* bytes;
};

GuardedBuffer MakeBuffer(std::size_t count, bool after_guard) {
    const GuardedBlock block =
        after_guard ? AllocateAfterGuard(count + kMargin) : AllocateGuarded(count + kMargin);
    auto* start = reinterpret_cast<unsigned char*>(block.data);
    std::memset(start, kUntouched, count + kMargin);
    return {block, after_guard ? start : start + kMargin};
}

// The margin around `buffer` still holds kUntouched.
testing::AssertionResult MarginUntouched(const GuardedBuffer& buffer, std::size_t count,
                                         bool after_guard) {
    const unsigned char* margin = after_guard ? buffer.bytes + count : buffer.bytes - kMargin;
    for (std::size_t i = 0; i < kMargin; ++i) {
        if (margin[i] != kUntouched) {
            return testing::AssertionFailure()
                   << "byte " << i << " of the margin " << (after_guard ? "after" : "before")
                   << " the buffer was written";
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult SameBytes(const unsigned char* actual, const std::vector<unsigned char>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            std::ostringstream difference;
            difference << "byte " << i << " is 0x" << std::hex << int{actual[i]}
                       << ", the plain loop gives 0x" << int{expected[i]};
            return testing::AssertionFailure() << difference.str();
        }
    }
    return testing::AssertionSuccess();
}

std::vector<std::int32_t> TestedCounts() {
    std::vector<std::int32_t> counts;
    for (std::int32_t count = 0; count <= 300; ++count) counts.push_back(count);
    for (const std::int32_t count : {4096, 65536 + 7, (1 << 20) + 13}) counts.push_back(count);
    return counts;
}

// Every count from 0 to 300 and a few large ones, both tables, against the
// plain loop; an access outside either buffer faults or shows in a margin.
TEST_P(Kernel, MatchesThePlainLoopRightUpToTheBuffersEdges) {
    const Placement placements[] = {
        {"separate, ending at a guard page", false, false},
        {"separate, starting after a guard page", false, true},
        {"in place, ending at a guard page", true, false},
        {"in place, starting after a guard page", true, true},
    };
    const TranslationTable* tables[] = {&AsciiToEbcdicTable, &EbcdicToAsciiTable};
    for (const Placement& placement : placements) {
        for (const std::int32_t count : TestedCounts()) {
            for (const TranslationTable* table : tables) {
                SCOPED_TRACE(testing::Message() << placement.name << ", count " << count
                                                << (table == &AsciiToEbcdicTable ? ", to EBCDIC" : ", to ASCII"));
                const auto n = static_cast<std::size_t>(count);
                std::vector<unsigned char> original(n);
                std::mt19937 random(static_cast<unsigned>(count));
                for (unsigned char& b : original) b = static_cast<unsigned char>(random());
                std::vector<unsigned char> expected(n);
                for (std::size_t i = 0; i < n; ++i) expected[i] = (*table)[original[i]];

                const GuardedBuffer destination = MakeBuffer(n, placement.after_guard);
                GuardedBuffer source = destination;
                if (placement.in_place) {
                    std::copy(original.begin(), original.end(), destination.bytes);
                } else {
                    source = MakeBuffer(n, placement.after_guard);
                    std::copy(original.begin(), original.end(), source.bytes);
                    // Unlike every expected byte, so that a byte left unwritten shows.
                    for (std::size_t i = 0; i < n; ++i) {
                        destination.bytes[i] = static_cast<unsigned char>(~expected[i]);
                    }
                }

                Translate(*table, source.bytes, destination.bytes, count);

                EXPECT_TRUE(SameBytes(destination.bytes, expected));
                EXPECT_TRUE(MarginUntouched(destination, n, placement.after_guard));
                if (!placement.in_place) {
                    EXPECT_TRUE(SameBytes(source.bytes, original)) << "the source changed";
                    ReleaseGuarded(source.block);
                }
                ReleaseGuarded(destination.block);
                if (HasFailure()) return;
            }
        }
    }
}

struct TextStartCase {
    const char* name;
    TextStartKernel kernel;
    bool needs_avx2;
};

const TextStartCase kTextStartKernels[] = {
    {"Scalar", TranslateTextStartScalar, false},
    {"Avx2", TranslateTextStartAvx2, true},
    {"TranslateTextStart", TranslateTextStart, false},
};

using TextStart = PerKernel<TextStartCase>;

INSTANTIATE_TEST_SUITE_P(TranslateTextStart, TextStart, testing::ValuesIn(kTextStartKernels),
                         CaseName<TextStartCase>);

// Texts of 0 to 40 bytes before their zero byte, ending right before an
// inaccessible page (so that the 32 bytes from their start cross into it for
// the short ones) or starting right after one; the destination's 32 bytes end
// at an inaccessible page too.
TEST_P(TextStart, TranslatesUpToTheZeroByteOrThirtyTwoBytes) {
    for (const bool after_guard : {false, true}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            SCOPED_TRACE(testing::Message() << "length " << length << (after_guard ? ", after a guard page"
                                                                                    : ", before a guard page"));
            const GuardedBlock text_block = after_guard ? AllocateAfterGuard(length + 1) : AllocateGuarded(length + 1);
            auto* text = reinterpret_cast<unsigned char*>(text_block.data);
            for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(1 + (i * 53) % 255);
            text[length] = 0;
            const GuardedBlock destination_block = AllocateGuarded(kTextStartBytes);
            auto* destination = reinterpret_cast<unsigned char*>(destination_block.data);
            std::memset(destination, kUntouched, kTextStartBytes);

            const std::size_t returned = GetParam().kernel(AsciiToEbcdicTable, text, destination);

            const std::size_t translated = std::min(length + 1, kTextStartBytes);
            EXPECT_EQ(returned, length < kTextStartBytes ? length + 1 : 0);
            std::vector<unsigned char> expected(translated);
            for (std::size_t i = 0; i < translated; ++i) expected[i] = AsciiToEbcdicTable[text[i]];
            EXPECT_TRUE(SameBytes(destination, expected));
            ReleaseGuarded(destination_block);
            ReleaseGuarded(text_block);
            if (HasFailure()) return;
        }
    }
}

// AVX2 as CPUID and XGETBV report it, read here without the library: the CPU
// has AVX2 (leaf 7, EBX bit 5) and AVX with XSAVE enabled by the system
// (leaf 1, ECX bits 28 and 27), and the system saves the SSE and AVX
// registers (XCR0 bits 1 and 2).
bool CpuidReportsAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned xcr0 = 0, xcr0_high = 0;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & 6) != 6) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// On Windows this runs under Wine with the code that ebcdic.dll links, so
// that it shows which kernel the DLL's exports run.
TEST(Dispatch, RunsTheAvx2KernelExactlyWhereTheCpuAndSystemHaveAvx2) {
    const bool avx2 = CpuidReportsAvx2();
    EXPECT_EQ(CpuHasAvx2(), avx2);
    for (const std::int32_t count : {32, 300, 4096, 1 << 20}) {
        EXPECT_EQ(ChosenKernel(count), avx2 ? TranslateBytesAvx2 : TranslateBytesScalar)
            << "count " << count;
    }
    std::cout << "CPUID and XGETBV report " << (avx2 ? "" : "no ") << "AVX2; TranslateBytes runs the "
              << (ChosenKernel(4096) == TranslateBytesAvx2 ? "AVX2" : "scalar")
              << " kernel for 4096 bytes\n";
}

}  // namespace
