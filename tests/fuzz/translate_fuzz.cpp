// Random bytes through both tables: the output is as long as the input, zero
// exactly where the input is zero, and the way back gives the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "translate.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "translate fuzz: %s\n", what);
        std::abort();
    }
}

void RoundTrip(const TranslationTable& there, const TranslationTable& back,
               const unsigned char* data, std::int32_t size) {
    // Exact sizes, so that AddressSanitizer sees any access past the end.
    const auto out = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    const auto restored = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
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
    RoundTrip(AsciiToEbcdicTable, EbcdicToAsciiTable, data, count);
    RoundTrip(EbcdicToAsciiTable, AsciiToEbcdicTable, data, count);
    return 0;
}
