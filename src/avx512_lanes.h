// Masks of byte lanes for the AVX-512 kernels' partial blocks.
#pragma once

#include <immintrin.h>

#include <cstddef>

#define EBCDIC_AVX512BW __attribute__((target("avx512f,avx512bw")))

alignas(64) inline constexpr unsigned char kLaneNumbers[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};

// The lanes [0, to) of a 32-byte block, for to <= 32, by one kmovd. A
// shift of 32 is undefined, so 32 is all lanes.
EBCDIC_AVX512BW inline __mmask32 LanesBelow32(std::size_t to) {
    return _cvtu32_mask32(to >= 32 ? ~0u : (1u << to) - 1);
}

// The lanes [from, to) of a 64-byte block, for from <= to <= 64, by
// compares in the vector unit: 32-bit x86 has no 64-bit general registers
// to build the mask in.
EBCDIC_AVX512BW inline __mmask64 Lanes(std::size_t from, std::size_t to) {
    const __m512i lane = _mm512_load_si512(kLaneNumbers);
    const __mmask64 below_to = _mm512_cmplt_epu8_mask(lane, _mm512_set1_epi8(static_cast<char>(to)));
    return _mm512_mask_cmpge_epu8_mask(below_to, lane, _mm512_set1_epi8(static_cast<char>(from)));
}

// The lanes [0, to).
EBCDIC_AVX512BW inline __mmask64 LanesBelow(std::size_t to) {
    return _mm512_cmplt_epu8_mask(_mm512_load_si512(kLaneNumbers), _mm512_set1_epi8(static_cast<char>(to)));
}
