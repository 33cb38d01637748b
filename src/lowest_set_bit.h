// The lowest set bit of a 64-bit mask, counted from its two 32-bit halves:
// for a 64-bit count, 32-bit x86 calls a library function.
#pragma once

#include <cstddef>
#include <cstdint>

// `bits` is not zero.
inline std::size_t LowestSetBit(std::uint64_t bits) {
    const auto low = static_cast<std::uint32_t>(bits);
    if (low != 0) return static_cast<std::size_t>(__builtin_ctz(low));
    return 32 + static_cast<std::size_t>(__builtin_ctz(static_cast<std::uint32_t>(bits >> 32)));
}
