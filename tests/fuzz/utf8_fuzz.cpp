// Random bytes through the UTF-8 decoder of a code page chosen by the first
// byte: with substitutes every byte is taken; without, decoding stops where
// the substituting one first substitutes and agrees with it up to there;
// what decodes without a refusal encodes back to the same bytes, less the
// default-ignorable characters the decoder drops; and a cut
// anywhere, its incomplete tail put before the rest, decodes as the whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "code_pages/code_pages.h"
#include "fuzz_check.h"
#include "code_pages/utf8.h"

namespace {

constexpr unsigned char kSubstitute = 0x1A;

// Exact sizes, so that AddressSanitizer sees any access past the end.
std::unique_ptr<unsigned char[]> Buffer(std::size_t size) { return std::make_unique<unsigned char[]>(size); }

std::string Substituted(const CodePage& page, const unsigned char* data, std::size_t size, std::uint64_t& count) {
    const auto out = Buffer(size);
    const Decoded decoded = DecodeUtf8(page, data, size, out.get(), true, kSubstitute);
    Check(!decoded.refused && decoded.read == size, "a substituting decode took every byte");
    Check(decoded.written <= size, "one byte for each character, at most one for each input byte");
    count += decoded.substituted;
    return std::string(reinterpret_cast<const char*>(out.get()), decoded.written);
}

// Whether `encoded` is the valid UTF-8 `input` with only default-ignorable
// characters left out, each whole.
bool EncodesBack(const unsigned char* input, std::size_t size, const unsigned char* encoded, std::size_t bytes) {
    std::size_t i = 0;
    std::size_t e = 0;
    while (i < size) {
        const std::size_t length = input[i] < 0x80 ? 1 : input[i] < 0xE0 ? 2 : input[i] < 0xF0 ? 3 : 4;
        if (e + length <= bytes && std::memcmp(input + i, encoded + e, length) == 0) {
            e += length;
        } else {
            char32_t character = length == 1 ? input[i] : input[i] & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) character = character << 6 | (input[i + k] & 0x3F);
            if (!IsDefaultIgnorable(character)) return false;
        }
        i += length;
    }
    return e == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const CodePage& page = kCodePages[data[0] % std::size(kCodePages)];
    const std::size_t cut = size > 1 ? data[1] % size : 0;
    data += 1;
    size -= 1;

    std::uint64_t substituted = 0;
    const std::string whole = Substituted(page, data, size, substituted);

    const auto out = Buffer(size);
    const Decoded strict = DecodeUtf8(page, data, size, out.get(), false, 0);
    Check(strict.substituted == 0, "a strict decode substitutes nothing");
    Check(std::memcmp(out.get(), whole.data(), strict.written) == 0, "the strict decode agrees up to its stop");
    if (strict.refused) {
        Check(strict.read == strict.refusal.offset && !strict.refusal.what.empty(), "a refusal says where and why");
        Check(substituted > 0 && static_cast<unsigned char>(whole[strict.written]) == kSubstitute,
              "the strict decode stops where the substituting one substitutes");
    } else {
        Check(strict.read == size && substituted == 0 && strict.written == whole.size(),
              "a strict decode without refusal matches the substituting one");
        const auto encoded = Buffer(strict.written * kMostUtf8PerByte);
        const std::size_t bytes = EncodeUtf8(page, out.get(), strict.written, encoded.get()).written;
        Check(EncodesBack(data, size, encoded.get(), bytes), "decoded text encodes back, less what it dropped");
    }

    const std::size_t tail = IncompleteTail(data, cut);
    Check(tail <= 3 && tail <= cut, "a tail is part of one character");
    std::uint64_t cut_substituted = 0;
    const std::string joined = Substituted(page, data, cut - tail, cut_substituted) +
                               Substituted(page, data + cut - tail, size - cut + tail, cut_substituted);
    Check(joined == whole && cut_substituted == substituted, "a cut with its tail held back changes nothing");
    return 0;
}
