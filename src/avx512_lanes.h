// Masks of byte lanes for the AVX-512 kernels' partial blocks.
#pragma once

#include <immintrin.h>

#include <cstddef>

#define EBCDIC_AVX512BW __attribute__((target("avx512f,avx512bw")))

// The lanes [0, to) of a 32-byte block, for to <= 32. A shift of 32 is
// undefined, so 32 is all lanes.
EBCDIC_AVX512BW inline __mmask32 LanesBelow32(std::size_t to) {
    return _cvtu32_mask32(to >= 32 ? ~0u : (1u << to) - 1);
}

// The lanes [0, to) of a 64-byte block, for to <= 64, joined from two
// 32-bit halves: 32-bit x86 has no 64-bit general registers to build the
// mask in, and two kmovd and a kunpckdq cost less than a compare of lane
// numbers in the vector unit.
EBCDIC_AVX512BW inline __mmask64 LanesBelow(std::size_t to) {
    return _mm512_kunpackd(LanesBelow32(to > 32 ? to - 32 : 0), LanesBelow32(to));
}

// The lanes [from, to) of a 64-byte block, for from <= to <= 64.
EBCDIC_AVX512BW inline __mmask64 Lanes(std::size_t from, std::size_t to) {
    return _kandn_mask64(LanesBelow(from), LanesBelow(to));
}
