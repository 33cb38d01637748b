// CopyUpTo (copy_up_to.h) with SSE2: 16 bytes a step.
#pragma once

#include <bit>
#include <cstddef>
#include <emmintrin.h>

namespace copy_up_to_sse2 {

// A byte searched for, in each of a step's 16 lanes.
inline __m128i Spread(unsigned char byte) { return _mm_set1_epi8(static_cast<char>(byte)); }

template <typename... Wanted>
std::size_t CopyUpTo(const unsigned char* from, unsigned char* to, std::size_t count, Wanted... wanted) {
    for (std::size_t i = 0; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
        if (const int found = _mm_movemask_epi8((_mm_cmpeq_epi8(bytes, wanted) | ...))) {
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
        }
    }
    return count;
}

}  // namespace copy_up_to_sse2
