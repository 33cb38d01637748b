#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "guarded_memory.h"
#include "per_kernel_test.h"
#include "reference_grids.h"
#include "cpu_features.h"
#include "kernels.h"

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

// Every translation kernel, then TranslateBytes: the tests below run once
// for each, so that each kernel is tested on any CPU that can run it.
const auto kKernels =
    KernelsAndPublicFunction(TranslationKernels(), "TranslateBytes", TranslationKernel{TranslateBytes});

class Kernel : public PerKernel<TranslationKernel> {
  protected:
    void Translate(const TranslationTable& table, const unsigned char* source,
                   unsigned char* destination, std::int32_t count) const {
        GetParam().run(table, source, destination, count);
    }
};

INSTANTIATE_TEST_SUITE_P(TranslateBytes, Kernel, testing::ValuesIn(kKernels), KernelName<TranslationKernel>);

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

// Counts of zero or less write nothing: the margins and the destination's
// own bytes show any write.
std::vector<std::int32_t> TestedCounts() {
    std::vector<std::int32_t> counts = {INT32_MIN, -64, -1};
    for (std::int32_t count = 0; count <= 300; ++count) counts.push_back(count);
    for (const std::int32_t count : {4096, 65536 + 7, (1 << 20) + 13}) counts.push_back(count);
    return counts;
}

// Every count from 0 to 300, a few large ones and a few negative ones, both
// tables, against the plain loop; an access outside either buffer faults or
// shows in a margin. A vector kernel's loads past the end of a buffer that
// ends at an inaccessible page, even masked-off lanes, would fault here.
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
                const auto n = static_cast<std::size_t>(std::max(count, 0));
                std::vector<unsigned char> original(n);
                std::mt19937 random(static_cast<unsigned>(count));
                for (unsigned char& b : original) b = static_cast<unsigned char>(random());
                // From 256 bytes on, the first 256 are every byte value once, in
                // random order: each entry of the table, the upper half too
                // (never a negative index), through each lane.
                if (n >= 256) {
                    std::iota(original.begin(), original.begin() + 256, 0);
                    std::shuffle(original.begin(), original.begin() + 256, random);
                }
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

const auto kTextStartKernels = KernelsAndPublicFunction(TextStartKernels(), "TranslateTextStart",
                                                        TextStartKernel{TranslateTextStart});

using TextStart = PerKernel<TextStartKernel>;

INSTANTIATE_TEST_SUITE_P(TranslateTextStart, TextStart, testing::ValuesIn(kTextStartKernels),
                         KernelName<TextStartKernel>);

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

            const std::size_t returned = GetParam().run(AsciiToEbcdicTable, text, destination);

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

// The CPU tests against GCC's own reading of CPUID and XGETBV, which also
// counts an instruction set only where the system saves its registers.
TEST(Dispatch, CpuTestsAgreeWithTheCompilersOwn) {
    __builtin_cpu_init();
    EXPECT_EQ(CpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(CpuHasAvx512Bw(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"));
    EXPECT_EQ(CpuHasAvx512Vbmi(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vl") &&
                                      __builtin_cpu_supports("avx512vbmi"));
}

// The chosen kernel of each family is the last one of its list that this CPU
// supports, and the public function runs it. On Windows this runs under Wine
// with the code that ebcdic.dll links, so that it shows what the DLL's
// exports run.
template <typename Function>
void ExpectLastSupportedChosen(const char* family, std::span<const KernelEntry<Function>> kernels,
                               const KernelEntry<Function>& chosen) {
    const KernelEntry<Function>* last = nullptr;
    std::cout << family << ":";
    for (const KernelEntry<Function>& kernel : kernels) {
        const bool supported = kernel.supported();
        if (supported) last = &kernel;
        std::cout << " " << kernel.name << (supported ? "" : " (skipped: not on this CPU)");
    }
    std::cout << "; chosen: " << chosen.name << "\n";
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(&chosen, last) << family;
}

TEST(Dispatch, ChoosesTheLastSupportedKernelOfEachList) {
    ExpectLastSupportedChosen("translation", TranslationKernels(), ChosenTranslationKernel());
    ExpectLastSupportedChosen("text start", TextStartKernels(), ChosenTextStartKernel());
    ExpectLastSupportedChosen("zero search", ZeroSearchKernels(), ChosenZeroSearchKernel());
    EXPECT_STREQ(TranslationKernels().front().name, "scalar");
    EXPECT_TRUE(TranslationKernels().front().supported());
}

}  // namespace
