// Random bytes through the UTF-8 decoder of a code page chosen by the first
// byte: with substitutes every byte is taken; without, decoding stops where
// the substituting one first substitutes and agrees with it up to there;
// what decodes without a refusal encodes back to the same bytes, less the
// default-ignorable characters the decoder drops; and a cut
// anywhere, its incomplete tail put before the rest, decodes as the whole.
// A mixed page's decoder too, its state carried across the cut; and the
// same bytes as its EBCDIC, to UTF-8, whole and cut anywhere.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"
#include "code_pages/mixed_text.h"
#include "code_pages/utf8.h"
#include "fuzz_check.h"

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

// UTF-8 into a mixed page's EBCDIC, in two buffers cut at `cut` (a
// character boundary), the state carried over, ended: the EBCDIC, or
// empty when refused, with `refused` set.
std::string MixedEbcdic(const CodePage& page, const ByteTables& tables, const unsigned char* data, std::size_t size,
                        std::size_t cut, bool substituting, bool& refused, std::uint64_t& substituted) {
    MixedWriting state;
    std::string ebcdic;
    refused = false;
    for (const auto& [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, size}}) {
        const auto out = Buffer(MostMixedBytes(to - from));
        const Decoded decoded =
            DecodeUtf8Mixed(page, tables, state, data + from, to - from, out.get(), substituting, false);
        Check(decoded.written <= MostMixedBytes(to - from), "mixed EBCDIC within its room");
        ebcdic.append(reinterpret_cast<const char*>(out.get()), decoded.written);
        substituted += decoded.substituted;
        if (decoded.refused) {
            Check(!substituting && !decoded.refusal.what.empty(), "only a strict decode refuses, and says why");
            refused = true;
            return ebcdic;
        }
        Check(decoded.read == to - from, "a decode without refusal takes every byte");
    }
    unsigned char end[kMostMixedEnd];
    ebcdic.append(reinterpret_cast<const char*>(end), EndUtf8Mixed(page, tables, state, end));
    return ebcdic;
}

// A mixed page's EBCDIC to UTF-8, in two buffers cut at `cut` (anywhere),
// substituting, ended.
std::string MixedUtf8(const CodePage& page, const ByteTables& tables, const unsigned char* data, std::size_t size,
                      std::size_t cut, std::uint64_t& substituted) {
    MixedReading state;
    std::string utf8;
    for (const auto& [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, size}}) {
        const auto out = Buffer(MostUtf8ForMixed(to - from));
        const MixedEncoded encoded = EncodeUtf8Mixed(page, tables, state, data + from, to - from, out.get(), true);
        Check(!encoded.refused && encoded.read == to - from, "a substituting encode takes every byte");
        utf8.append(reinterpret_cast<const char*>(out.get()), encoded.written);
        substituted += encoded.substituted;
    }
    const auto out = Buffer(MostUtf8ForMixed(0));
    const MixedEncoded ended = EndEncodeUtf8Mixed(page, state, out.get(), true);
    utf8.append(reinterpret_cast<const char*>(out.get()), ended.written);
    substituted += ended.substituted;
    return utf8;
}

void CheckMixed(const CodePage& page, const unsigned char* data, std::size_t size, std::size_t cut) {
    const ByteTables tables = TablesFor(&page, (cut & 1) != 0);
    const std::size_t boundary = cut - IncompleteTail(data, cut);
    bool refused = false;
    std::uint64_t substituted = 0;
    const std::string whole = MixedEbcdic(page, tables, data, size, size, true, refused, substituted);
    std::uint64_t cut_substituted = 0;
    Check(MixedEbcdic(page, tables, data, size, boundary, true, refused, cut_substituted) == whole &&
              cut_substituted == substituted,
          "a cut between characters changes no mixed EBCDIC");
    std::uint64_t strict_substituted = 0;
    const std::string strict = MixedEbcdic(page, tables, data, size, size, false, refused, strict_substituted);
    Check(refused == (substituted > 0), "a strict decode refuses where the substituting one substitutes");
    Check(whole.compare(0, strict.size(), strict) == 0, "the strict decode agrees up to its stop");

    // The EBCDIC written is well formed: back to UTF-8 with nothing
    // substituted, and that UTF-8 decodes to the same EBCDIC.
    const auto* ebcdic = reinterpret_cast<const unsigned char*>(whole.data());
    std::uint64_t faults = 0;
    const std::string utf8 = MixedUtf8(page, tables, ebcdic, whole.size(), whole.size(), faults);
    if (substituted == 0) {
        Check(faults == 0, "the mixed EBCDIC written has no faults");
        std::uint64_t again = 0;
        Check(MixedEbcdic(page, tables, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                          utf8.size(), false, refused, again) == whole,
              "the UTF-8 of mixed EBCDIC decodes to the same EBCDIC");
    }

    // The input as EBCDIC: a cut anywhere changes nothing.
    std::uint64_t as_ebcdic = 0;
    std::uint64_t as_ebcdic_cut = 0;
    Check(MixedUtf8(page, tables, data, size, size, as_ebcdic) ==
              MixedUtf8(page, tables, data, size, cut, as_ebcdic_cut) &&
              as_ebcdic == as_ebcdic_cut,
          "a cut anywhere in mixed EBCDIC changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const CodePage& page = kCodePages[data[0] % std::size(kCodePages)];
    const std::size_t cut = size > 1 ? data[1] % size : 0;
    data += 1;
    size -= 1;
    if (page.double_byte != nullptr) {
        CheckMixed(page, data, size, cut);
        return 0;
    }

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
