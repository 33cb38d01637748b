// The kernels behind TranslateBytes, TranslateTextStart and
// CountBytesBeforeZero, and the one list of each family from which the
// kernel for this CPU is chosen. Tests, fuzzers and benchmarks walk the same
// lists, so that they run every kernel this CPU can run. Not for other
// callers: they call the three functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "translate.h"

using TranslationKernel = void (*)(const TranslationTable& table, const unsigned char* source,
                                   unsigned char* destination, std::int32_t count);
using TextStartKernel = std::size_t (*)(const TranslationTable& table, const unsigned char* text,
                                        unsigned char* destination);
using ZeroSearchKernel = std::size_t (*)(const char* text);

// One implementation: its name, the function, and the CPU test that allows
// it (CPUID and XGETBV, see cpu_features.h).
template <typename Function>
struct KernelEntry {
    const char* name;
    Function run;
    bool (*supported)();
};

// Each list runs from the kernel that runs everywhere to the fastest; the
// last one this CPU supports is chosen, once, when the program or the DLL is
// loaded.
std::span<const KernelEntry<TranslationKernel>> TranslationKernels();
std::span<const KernelEntry<TextStartKernel>> TextStartKernels();
std::span<const KernelEntry<ZeroSearchKernel>> ZeroSearchKernels();

const KernelEntry<TranslationKernel>& ChosenTranslationKernel();
const KernelEntry<TextStartKernel>& ChosenTextStartKernel();
const KernelEntry<ZeroSearchKernel>& ChosenZeroSearchKernel();

// Four lookups gathered into one 32-bit store; runs on any x86 CPU.
void TranslateBytesScalar(const TranslationTable& table, const unsigned char* source,
                          unsigned char* destination, std::int32_t count);

// 32 bytes a step with AVX2 byte shuffles; below 32 bytes the scalar loop.
void TranslateBytesAvx2(const TranslationTable& table, const unsigned char* source,
                        unsigned char* destination, std::int32_t count);


// TranslateTextStart byte by byte, reading up to the zero byte only.
std::size_t TranslateTextStartScalar(const TranslationTable& table, const unsigned char* text,
                                     unsigned char* destination);

// TranslateTextStart with one 32-byte load where it stays in one page.
std::size_t TranslateTextStartAvx2(const TranslationTable& table, const unsigned char* text,
                                   unsigned char* destination);

// The C library's strlen.
std::size_t CountBytesBeforeZeroStrlen(const char* text);

// Aligned 32-byte blocks with AVX2; see CountBytesBeforeZero for what is read.
std::size_t CountBytesBeforeZeroAvx2(const char* text);
