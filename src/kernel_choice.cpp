// The lists of kernels and the choice among them for this CPU, and the
// four functions that run the chosen kernels.
#include <cstring>

#include "copy_bytes.h"
#include "cpu_features.h"
#include "kernels.h"
#include "zero_search.h"

namespace {

bool Everywhere(const CpuFeatures&) { return true; }

constexpr KernelEntry<TranslationKernel> kTranslationKernels[] = {
    {"scalar", TranslateBytesScalar, Everywhere},
    {"avx2", TranslateBytesAvx2, HasAvx2},
    {"avx512vbmi", TranslateBytesAvx512Vbmi, HasAvx512Vbmi},
};

constexpr KernelEntry<TextStartKernel> kTextStartKernels[] = {
    {"scalar", TranslateTextStartScalar, Everywhere},
    {"avx2", TranslateTextStartAvx2, HasAvx2},
    {"avx512vbmi", TranslateTextStartAvx512Vbmi, HasAvx512Vbmi},
};

constexpr KernelEntry<ZeroSearchKernel> kZeroSearchKernels[] = {
    {"strlen", CountBytesBeforeZeroStrlen, Everywhere},
    {"avx2", CountBytesBeforeZeroAvx2, HasAvx2},
    {"avx512bw", CountBytesBeforeZeroAvx512Bw, HasAvx512Bw},
};

constexpr KernelEntry<CopyKernel> kCopyKernels[] = {
    {"words", CopyBytesWords, Everywhere},
    {"avx512", CopyBytesAvx512, HasAvx512Bw},
};

// The index of the kernel chosen for this CPU.
template <typename Function, std::size_t N>
std::size_t Choose(const KernelEntry<Function> (&kernels)[N]) {
    const std::span<const KernelEntry<Function>> list(kernels);
    return static_cast<std::size_t>(&ChooseKernel(list, ThisCpuFeatures()) - kernels);
}

// Set when the program or the DLL is loaded. Until then they read 0, the
// kernels that run on every CPU.
const std::size_t kTranslation = Choose(kTranslationKernels);
const std::size_t kTextStart = Choose(kTextStartKernels);
const std::size_t kZeroSearch = Choose(kZeroSearchKernels);
const std::size_t kCopy = Choose(kCopyKernels);

}  // namespace

std::span<const KernelEntry<TranslationKernel>> TranslationKernels() { return kTranslationKernels; }
std::span<const KernelEntry<TextStartKernel>> TextStartKernels() { return kTextStartKernels; }
std::span<const KernelEntry<ZeroSearchKernel>> ZeroSearchKernels() { return kZeroSearchKernels; }
std::span<const KernelEntry<CopyKernel>> CopyKernels() { return kCopyKernels; }

const KernelEntry<TranslationKernel>& ChosenTranslationKernel() { return kTranslationKernels[kTranslation]; }
const KernelEntry<TextStartKernel>& ChosenTextStartKernel() { return kTextStartKernels[kTextStart]; }
const KernelEntry<ZeroSearchKernel>& ChosenZeroSearchKernel() { return kZeroSearchKernels[kZeroSearch]; }
const KernelEntry<CopyKernel>& ChosenCopyKernel() { return kCopyKernels[kCopy]; }

void TranslateBytes(const TranslationTable& table, const unsigned char* source,
                    unsigned char* destination, std::int32_t count) {
    kTranslationKernels[kTranslation].run(table, source, destination, count);
}

TextStart TranslateTextStart(const TranslationTable& table, const unsigned char* text,
                             unsigned char* destination, std::size_t capacity) {
    return kTextStartKernels[kTextStart].run(table, text, destination, capacity);
}

std::size_t CountBytesBeforeZeroStrlen(const char* text) { return std::strlen(text); }

std::size_t CountBytesBeforeZero(const char* text) { return kZeroSearchKernels[kZeroSearch].run(text); }

void CopyBytes(unsigned char* destination, const unsigned char* source, std::size_t count) {
    kCopyKernels[kCopy].run(destination, source, count);
}
