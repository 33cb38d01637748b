// Runs of ASCII a block at a time, the fast path of the UTF-8 decoder and
// encoder, as most text is ASCII for long stretches; and counting a byte
// (the line ends) at vector speed. With SSE2 a block is two vector loads,
// else four words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr std::size_t kAsciiBlock = 32;

// Copies the kAsciiBlock bytes at `from` to `to`, which must not overlap
// them, and returns how many of them, from the first, are ASCII.
inline std::size_t CopyAsciiBlock(const unsigned char* from, unsigned char* to) {
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
    const auto other = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                       static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
    return other == 0 ? kAsciiBlock : static_cast<std::size_t>(std::countr_zero(other));
#else
    std::uint64_t words[kAsciiBlock / 8];
    std::memcpy(words, from, sizeof words);
    std::memcpy(to, words, sizeof words);
    for (std::size_t i = 0; i < kAsciiBlock / 8; ++i) {
        const std::uint64_t high_bits = words[i] & 0x8080808080808080u;
        if (high_bits == 0) continue;
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(high_bits)
                                                                   : std::countl_zero(high_bits);
        return i * 8 + static_cast<std::size_t>(bit / 8);
    }
    return kAsciiBlock;
#endif
}

// How often `byte` occurs in [data, data + size).
inline std::size_t CountByte(const unsigned char* data, std::size_t size, unsigned char byte) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    while (size - i >= 16) {
        // Byte counters, each taking at most 255 steps before they are summed.
        __m128i counters = _mm_setzero_si128();
        for (int step = 0; step < 255 && size - i >= 16; ++step, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < size; ++i) count += data[i] == byte;
    return count;
}
