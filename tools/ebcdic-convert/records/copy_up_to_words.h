// CopyUpTo (copy_up_to.h) in plain C++: 8 bytes a step, in a 64-bit word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::size_t CopyUpToWords(unsigned char byte, const unsigned char* from, unsigned char* to,
                                 std::size_t count) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t wanted = kOnes * byte;
    for (std::size_t i = 0; i + sizeof wanted <= count; i += sizeof wanted) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
        // Zero bytes where word holds `byte`; then the high bit of each byte
        // that is not zero, without carries between bytes; then the high bit
        // of each byte found.
        const std::uint64_t x = word ^ wanted;
        const std::uint64_t found = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
        if (found != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                       : std::countl_zero(found);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    return count;
}
