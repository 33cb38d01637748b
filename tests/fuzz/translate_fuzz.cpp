// Random bytes through both tables and every kernel: each kernel gives what
// the plain byte loop gives, into a separate buffer and in place; the output
// is zero exactly where the input is zero, and the way back gives the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "kernels.h"

namespace {

// The kernels this CPU supports, then TranslateBytes; each one it does not
// support is named once, on the first input.
std::vector<KernelEntry<TranslationKernel>> RunnableKernels() {
    std::vector<KernelEntry<TranslationKernel>> runnable;
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (kernel.supported()) {
            runnable.push_back(kernel);
        } else {
            std::fprintf(stderr, "translate fuzz: kernel %s skipped: this CPU does not support it\n",
                         kernel.name);
        }
    }
    runnable.push_back({"TranslateBytes", TranslateBytes, nullptr});
    return runnable;
}

// Exact sizes, so that AddressSanitizer sees any access past the end.
std::unique_ptr<unsigned char[]> Buffer(std::size_t size) {
    return std::make_unique<unsigned char[]>(size);
}

void Differential(const TranslationTable& table, const unsigned char* data, std::int32_t size) {
    const auto n = static_cast<std::size_t>(size);
    const auto expected = Buffer(n);
    for (std::size_t i = 0; i < n; ++i) expected[i] = table[data[i]];

    static const std::vector<KernelEntry<TranslationKernel>> kernels = RunnableKernels();
    for (const KernelEntry<TranslationKernel>& k : kernels) {
        const auto separate = Buffer(n);
        k.run(table, data, separate.get(), size);
        if (n != 0 && std::memcmp(separate.get(), expected.get(), n) != 0) {
            std::fprintf(stderr, "translate fuzz: %s kernel\n", k.name);
            Check(false, "a separate buffer differs from the plain loop");
        }
        const auto in_place = Buffer(n);
        if (n != 0) std::memcpy(in_place.get(), data, n);
        k.run(table, in_place.get(), in_place.get(), size);
        if (n != 0 && std::memcmp(in_place.get(), expected.get(), n) != 0) {
            std::fprintf(stderr, "translate fuzz: %s kernel\n", k.name);
            Check(false, "in place differs from the plain loop");
        }
    }
}

void RoundTrip(const TranslationTable& there, const TranslationTable& back,
               const unsigned char* data, std::int32_t size) {
    const auto out = Buffer(static_cast<std::size_t>(size));
    const auto restored = Buffer(static_cast<std::size_t>(size));
    TranslateBytes(there, data, out.get(), size);
    for (std::int32_t i = 0; i < size; ++i) {
        Check((out[i] == 0) == (data[i] == 0), "zero bytes moved");
    }
    TranslateBytes(back, out.get(), restored.get(), size);
    Check(size == 0 || std::memcmp(restored.get(), data, static_cast<std::size_t>(size)) == 0,
          "round trip changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    const auto count = static_cast<std::int32_t>(size);
    Differential(AsciiToEbcdicTable, data, count);
    Differential(EbcdicToAsciiTable, data, count);
    RoundTrip(AsciiToEbcdicTable, EbcdicToAsciiTable, data, count);
    RoundTrip(EbcdicToAsciiTable, AsciiToEbcdicTable, data, count);
    return 0;
}
