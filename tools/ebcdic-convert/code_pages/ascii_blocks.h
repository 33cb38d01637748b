// Copies runs of ASCII a block at a time: the fast path of the UTF-8
// decoder and encoder, as most text is ASCII for long stretches. With SSE2
// a block is checked and copied with two vector loads, else with words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr std::size_t kAsciiBlock = 32;

// Copies the kAsciiBlock bytes at `from` to `to` when all are ASCII and
// returns true; otherwise writes nothing, so that `to` may lie before
// `from` in the same buffer (decoding in place).
inline bool CopyAsciiBlock(const unsigned char* from, unsigned char* to) {
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
    return true;
#else
    std::uint64_t words[kAsciiBlock / 8];
    std::memcpy(words, from, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words) any |= word;
    if ((any & 0x8080808080808080u) != 0) return false;
    std::memcpy(to, words, sizeof words);
    return true;
#endif
}
