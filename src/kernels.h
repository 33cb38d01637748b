// The kernels behind TranslateBytes, TranslateTextStart,
// CountBytesBeforeZero and CopyBytes, and the one list of each family from
// which the kernel for this CPU is chosen. Tests, fuzzers and benchmarks
// walk the same lists, so that they run every kernel this CPU can run. Not
// for other callers: they call those four functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu_features.h"
#include "translate.h"

using TranslationKernel = void (*)(const TranslationTable& table, const unsigned char* source,
                                   unsigned char* destination, std::int32_t count);
using TextStartKernel = TextStart (*)(const TranslationTable& table, const unsigned char* text,
                                      unsigned char* destination, std::size_t capacity);
using ZeroSearchKernel = std::size_t (*)(const char* text);
using CopyKernel = void (*)(unsigned char* destination, const unsigned char* source, std::size_t count);

// One implementation: its name, the function, and the CPU test that allows
// it (see cpu_features.h).
template <typename Function>
struct KernelEntry {
    const char* name;
    Function run;
    bool (*allowed)(const CpuFeatures& cpu);

    bool supported() const { return allowed(ThisCpuFeatures()); }
};

// Each list runs from the kernel that runs everywhere to the fastest; the
// last one the CPU supports is chosen, for this CPU once, when the program
// or the DLL is loaded.
template <typename Function>
const KernelEntry<Function>& ChooseKernel(std::span<const KernelEntry<Function>> kernels, const CpuFeatures& cpu) {
    const KernelEntry<Function>* chosen = &kernels.front();
    for (const KernelEntry<Function>& kernel : kernels) {
        if (kernel.allowed(cpu)) chosen = &kernel;
    }
    return *chosen;
}

std::span<const KernelEntry<TranslationKernel>> TranslationKernels();
std::span<const KernelEntry<TextStartKernel>> TextStartKernels();
std::span<const KernelEntry<ZeroSearchKernel>> ZeroSearchKernels();
std::span<const KernelEntry<CopyKernel>> CopyKernels();

const KernelEntry<TranslationKernel>& ChosenTranslationKernel();
const KernelEntry<TextStartKernel>& ChosenTextStartKernel();
const KernelEntry<ZeroSearchKernel>& ChosenZeroSearchKernel();
const KernelEntry<CopyKernel>& ChosenCopyKernel();

// Four lookups gathered into one 32-bit store; runs on any x86 CPU.
void TranslateBytesScalar(const TranslationTable& table, const unsigned char* source,
                          unsigned char* destination, std::int32_t count);

// 32 bytes a step with AVX2 byte shuffles; below 32 bytes the scalar loop.
void TranslateBytesAvx2(const TranslationTable& table, const unsigned char* source,
                        unsigned char* destination, std::int32_t count);

// 64 bytes a step with two AVX-512 VBMI two-table permutes and a blend; a
// count below 64 with masked loads and stores, the last bytes of a longer
// one in a block that overlaps the one before.
void TranslateBytesAvx512Vbmi(const TranslationTable& table, const unsigned char* source,
                              unsigned char* destination, std::int32_t count);

// TranslateTextStart byte by byte over kTextStartBytes at most, reading up
// to the zero byte only.
TextStart TranslateTextStartScalar(const TranslationTable& table, const unsigned char* text,
                                   unsigned char* destination, std::size_t capacity);

// TranslateTextStart over kTextStartBytes, with one 32-byte load where they
// lie in one page.
TextStart TranslateTextStartAvx2(const TranslationTable& table, const unsigned char* text,
                                 unsigned char* destination, std::size_t capacity);

// TranslateTextStart over the whole capacity, counting and translating
// aligned 64-byte blocks in the same pass.
TextStart TranslateTextStartAvx512Vbmi(const TranslationTable& table, const unsigned char* text,
                                       unsigned char* destination, std::size_t capacity);

// The C library's strlen.
std::size_t CountBytesBeforeZeroStrlen(const char* text);

// Aligned 32-byte blocks with AVX2; see CountBytesBeforeZero for what is read.
std::size_t CountBytesBeforeZeroAvx2(const char* text);

// Aligned 64-byte blocks with AVX-512 BW.
std::size_t CountBytesBeforeZeroAvx512Bw(const char* text);

// Eight bytes a step up to 512 bytes, the C library's memcpy beyond.
void CopyBytesWords(unsigned char* destination, const unsigned char* source, std::size_t count);

// 64 bytes a step with AVX-512; a count below 64 masked, the last bytes of
// a longer one in a block that overlaps the one before.
void CopyBytesAvx512(unsigned char* destination, const unsigned char* source, std::size_t count);
