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

#include "guarded_buffers.h"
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

using StartOfText = PerKernel<TextStartKernel>;

INSTANTIATE_TEST_SUITE_P(TranslateTextStart, StartOfText, testing::ValuesIn(kTextStartKernels),
                         KernelName<TextStartKernel>);

// Texts of 0 to 300 bytes before their zero byte, ending right before an
// inaccessible page or starting a few bytes after one, so that a read of a
// block with no byte of the text faults; the destination has exactly the
// capacity, ends at an inaccessible page and has a margin before it.
TEST_P(StartOfText, TranslatesUpToTheZeroByteOrAsFarAsItGoes) {
    struct Where {
        bool after_guard;
        std::size_t offset;  // from the inaccessible page before the text
    };
    const Where places[] = {{false, 0}, {true, 0}, {true, 1}, {true, 33}, {true, 63}};
    for (const std::size_t capacity : {kTextStartBytes, std::size_t{200}}) {
        for (const Where& where : places) {
            for (std::size_t length = 0; length <= 300; ++length) {
                SCOPED_TRACE(testing::Message()
                             << "capacity " << capacity << ", length " << length
                             << (where.after_guard ? ", after a guard page at offset " : ", before a guard page")
                             << (where.after_guard ? std::to_string(where.offset) : ""));
                const GuardedBlock text_block = where.after_guard ? AllocateAfterGuard(where.offset + length + 1)
                                                                  : AllocateGuarded(length + 1);
                auto* text = reinterpret_cast<unsigned char*>(text_block.data) + where.offset;
                for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(1 + (i * 53) % 255);
                text[length] = 0;
                const GuardedBuffer destination = MakeBuffer(capacity, false);

                const TextStart got = GetParam().run(AsciiToEbcdicTable, text, destination.bytes, capacity);

                if (got.length != 0) {
                    EXPECT_EQ(got.length, length + 1);
                    EXPECT_EQ(got.translated, got.length);
                } else {
                    EXPECT_GT(length + 1, got.translated);
                    EXPECT_GE(got.translated, kTextStartBytes);
                    EXPECT_LE(got.translated, capacity);
                }
                std::vector<unsigned char> expected(std::min(got.translated, length + 1));
                for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = AsciiToEbcdicTable[text[i]];
                EXPECT_TRUE(SameBytes(destination.bytes, expected));
                EXPECT_TRUE(MarginUntouched(destination, capacity, false));
                ReleaseGuarded(destination.block);
                ReleaseGuarded(text_block);
                if (HasFailure()) return;
            }
        }
    }
}

// The CPU tests against GCC's own reading of CPUID and XGETBV, which also
// counts an instruction set only where the system saves its registers.
TEST(Dispatch, CpuTestsAgreeWithTheCompilersOwn) {
    __builtin_cpu_init();
    const CpuFeatures cpu = ThisCpuFeatures();
    EXPECT_EQ(HasAvx2(cpu), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(HasAvx512Bw(cpu), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"));
    EXPECT_EQ(HasAvx512Vbmi(cpu), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vl") &&
                                      __builtin_cpu_supports("avx512vbmi"));
}

// The names of the kernels of `kernels` that `cpu` does not allow, each
// followed by a space.
template <typename Function>
std::string NotAllowed(std::span<const KernelEntry<Function>> kernels, const CpuFeatures& cpu) {
    std::string names;
    for (const KernelEntry<Function>& kernel : kernels) {
        if (!kernel.allowed(cpu)) names += std::string(kernel.name) + " ";
    }
    return names;
}

// The name of the kernel chosen for `cpu`, marked when the CPU does not
// allow it: a list whose first kernel needed a feature would hand that one
// to a CPU without it.
template <typename Function>
std::string Chosen(std::span<const KernelEntry<Function>> kernels, const CpuFeatures& cpu) {
    const KernelEntry<Function>& kernel = ChooseKernel(kernels, cpu);
    return std::string(kernel.name) + (kernel.allowed(cpu) ? "" : " (not allowed on this CPU)");
}

// The choice on CPUs other than this one, from CPUID and XGETBV words made
// up here with the bits as Intel documents them: the last kernel of the
// list that the CPU allows, where it has every instruction set the kernel
// uses and the system saves the registers, even past one it does not
// allow; and otherwise the first, which runs on any CPU.
TEST(Dispatch, FallsBackWhereTheCpuOrTheSystemLacksAFeature) {
    constexpr unsigned kAvx2 = 1u << 5, kF = 1u << 16, kBw = 1u << 30, kVl = 1u << 31;  // leaf 7 EBX
    constexpr unsigned kVbmi = 1u << 1;                                                  // leaf 7 ECX
    constexpr unsigned kAll = kAvx2 | kF | kBw | kVl;
    // XCR0: x87, SSE, AVX; then opmask (bit 5) and the ZMM halves (6, 7).
    constexpr unsigned kAvxState = 0x07, kZmmState = kAvxState | 0xE0;
    struct Case {
        const char* cpu;
        CpuFeatures features;
        const char* translation;
        const char* text_start;
        const char* zero_search;
        const char* copy;
        const char* translation_skipped;
    };
    const Case cases[] = {
        {"AVX-512 VBMI", {kZmmState, kAll, kVbmi}, "avx512vbmi", "avx512vbmi", "avx512bw", "avx512", ""},
        {"AVX-512 VBMI without the AVX2 bit", {kZmmState, kF | kBw | kVl, kVbmi}, "avx512vbmi", "avx512vbmi",
         "avx512bw", "avx512", "avx2 "},
        {"AVX-512 BW without VBMI", {kZmmState, kAll, 0}, "avx2", "avx2", "avx512bw", "avx512", "avx512vbmi "},
        {"VBMI without VL", {kZmmState, kAvx2 | kF | kBw, kVbmi}, "avx2", "avx2", "avx512bw", "avx512",
         "avx512vbmi "},
        {"F without BW", {kZmmState, kAvx2 | kF | kVl, kVbmi}, "avx2", "avx2", "avx2", "words", "avx512vbmi "},
        {"ZMM state not saved", {kAvxState, kAll, kVbmi}, "avx2", "avx2", "avx2", "words", "avx512vbmi "},
        {"opmask state not saved", {kZmmState & ~(1u << 5), kAll, kVbmi}, "avx2", "avx2", "avx2", "words",
         "avx512vbmi "},
        {"XGETBV not enabled", {0, kAll, kVbmi}, "scalar", "scalar", "strlen", "words", "avx2 avx512vbmi "},
        {"no AVX2", {kAvxState, 0, 0}, "scalar", "scalar", "strlen", "words", "avx2 avx512vbmi "},
        {"nothing beyond the baseline", {0, 0, 0}, "scalar", "scalar", "strlen", "words", "avx2 avx512vbmi "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Chosen(TranslationKernels(), c.features), c.translation) << c.cpu;
        EXPECT_EQ(Chosen(TextStartKernels(), c.features), c.text_start) << c.cpu;
        EXPECT_EQ(Chosen(ZeroSearchKernels(), c.features), c.zero_search) << c.cpu;
        EXPECT_EQ(Chosen(CopyKernels(), c.features), c.copy) << c.cpu;
        EXPECT_EQ(NotAllowed(TranslationKernels(), c.features), c.translation_skipped) << c.cpu;
    }
}

// The kernels chosen when the program or the DLL was loaded are the choice,
// as the table above tests it, for this CPU's own CPUID and XGETBV words.
// On Windows this runs under Wine with the code that ebcdic.dll links, so
// that it shows what the DLL's exports run.
template <typename Function>
void ExpectChosenForThisCpu(const char* family, std::span<const KernelEntry<Function>> kernels,
                            const KernelEntry<Function>& chosen) {
    const std::string skipped = NotAllowed(kernels, ThisCpuFeatures());
    std::cout << family << ": chosen " << chosen.name << "; not on this CPU: " << (skipped.empty() ? "none" : skipped)
              << "\n";
    EXPECT_EQ(&chosen, &ChooseKernel(kernels, ThisCpuFeatures())) << family;
}

TEST(Dispatch, ChoosesForThisCpuWhenLoaded) {
    ExpectChosenForThisCpu("translation", TranslationKernels(), ChosenTranslationKernel());
    ExpectChosenForThisCpu("text start", TextStartKernels(), ChosenTextStartKernel());
    ExpectChosenForThisCpu("zero search", ZeroSearchKernels(), ChosenZeroSearchKernel());
    ExpectChosenForThisCpu("copy", CopyKernels(), ChosenCopyKernel());
    EXPECT_STREQ(TranslationKernels().front().name, "scalar");
}

}  // namespace
