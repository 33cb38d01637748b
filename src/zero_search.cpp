// The vector zero searches. The bytes of the first and last blocks that lie
// outside the string are read on purpose, as C libraries' strlen reads them,
// so AddressSanitizer must not check these loads.
#include <immintrin.h>

#include <cstdint>

#include "kernels.h"
#include "lowest_set_bit.h"

#define EBCDIC_ZERO_SEARCH_AVX2 __attribute__((target("avx2"), no_sanitize("address")))
#define EBCDIC_ZERO_SEARCH_AVX512 __attribute__((target("avx512f,avx512bw"), no_sanitize("address")))

namespace {

// Bit i set where byte i of the aligned block is zero.
EBCDIC_ZERO_SEARCH_AVX2 inline std::uint32_t ZerosIn(const __m256i* block) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_load_si256(block), _mm256_setzero_si256())));
}

EBCDIC_ZERO_SEARCH_AVX512 inline std::uint64_t ZerosIn(const __m512i* block) {
    const __m512i bytes = _mm512_load_si512(block);
    return _mm512_testn_epi8_mask(bytes, bytes);
}

// The offset from `start` of the first zero byte in the block at `at`.
inline std::size_t Found(std::uintptr_t start, const void* at, std::uint64_t zeros) {
    return reinterpret_cast<std::uintptr_t>(at) - start + LowestSetBit(zeros);
}

}  // namespace

EBCDIC_ZERO_SEARCH_AVX2 std::size_t CountBytesBeforeZeroAvx2(const char* text) {
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    const auto* block = reinterpret_cast<const __m256i*>(start & ~std::uintptr_t{31});
    // In the first block, bit i stands for text[i]: the bytes before text
    // are shifted out.
    const std::uint32_t first = ZerosIn(block) >> (start & 31);
    if (first != 0) return static_cast<std::size_t>(__builtin_ctz(first));
    // Single blocks up to a 128-byte boundary, then four blocks a step: the
    // byte-wise minimum of the four is zero where any of them has a zero.
    while ((reinterpret_cast<std::uintptr_t>(++block) & 127) != 0) {
        if (const std::uint32_t zeros = ZerosIn(block)) return Found(start, block, zeros);
    }
    for (;; block += 4) {
        const __m256i least =
            _mm256_min_epu8(_mm256_min_epu8(_mm256_load_si256(block), _mm256_load_si256(block + 1)),
                            _mm256_min_epu8(_mm256_load_si256(block + 2), _mm256_load_si256(block + 3)));
        if (!_mm256_testz_si256(_mm256_cmpeq_epi8(least, _mm256_setzero_si256()),
                                _mm256_set1_epi8(-1))) {
            break;
        }
    }
    for (;; ++block) {
        if (const std::uint32_t zeros = ZerosIn(block)) return Found(start, block, zeros);
    }
}

// As the AVX2 search, with blocks of 64 bytes and steps of 256.
EBCDIC_ZERO_SEARCH_AVX512 std::size_t CountBytesBeforeZeroAvx512Bw(const char* text) {
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    const auto* block = reinterpret_cast<const __m512i*>(start & ~std::uintptr_t{63});
    const std::uint64_t first = ZerosIn(block) >> (start & 63);
    if (first != 0) return LowestSetBit(first);
    while ((reinterpret_cast<std::uintptr_t>(++block) & 255) != 0) {
        if (const std::uint64_t zeros = ZerosIn(block)) return Found(start, block, zeros);
    }
    for (;; block += 4) {
        const __m512i least =
            _mm512_min_epu8(_mm512_min_epu8(_mm512_load_si512(block), _mm512_load_si512(block + 1)),
                            _mm512_min_epu8(_mm512_load_si512(block + 2), _mm512_load_si512(block + 3)));
        if (_mm512_testn_epi8_mask(least, least) != 0) break;
    }
    for (;; ++block) {
        if (const std::uint64_t zeros = ZerosIn(block)) return Found(start, block, zeros);
    }
}
