// CopyUpTo (copy_up_to.h) in plain C++: 8 bytes a step, in a 64-bit word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace copy_up_to_words {

// A byte searched for, in each of a word's 8 bytes.
inline std::uint64_t Spread(unsigned char byte) { return 0x0101010101010101 * std::uint64_t{byte}; }

// The high bit of each byte of `word` that equals the one spread in
// `wanted`: zero bytes where they are equal; then the high bit of each byte
// that is not zero, without carries between bytes; then the high bit of
// each byte found.
inline std::uint64_t BytesEqual(std::uint64_t word, std::uint64_t wanted) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = word ^ wanted;
    return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

template <typename... Wanted>
std::size_t CopyUpTo(const unsigned char* from, unsigned char* to, std::size_t count, Wanted... wanted) {
    for (std::size_t i = 0; i + sizeof(std::uint64_t) <= count; i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
        if (const std::uint64_t found = (BytesEqual(word, wanted) | ...); found != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                       : std::countl_zero(found);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    return count;
}

}  // namespace copy_up_to_words
