// The scalar translation loop, inline so that the vector kernels run it for
// counts too short for their vectors without a further call.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "translate.h"

// Four lookups gathered into one 32-bit store: the buffers may be the same,
// so byte stores would make every following load wait for them.
// unsigned char indexes 0..255 whatever the signedness of char.
inline void ScalarLoop(const TranslationTable& table, const unsigned char* source,
                       unsigned char* destination, std::int32_t count) {
    std::int32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= count; i += 4) {
            const std::uint32_t word = std::uint32_t{table[source[i]]} |
                                       std::uint32_t{table[source[i + 1]]} << 8 |
                                       std::uint32_t{table[source[i + 2]]} << 16 |
                                       std::uint32_t{table[source[i + 3]]} << 24;
            std::memcpy(destination + i, &word, sizeof word);
        }
    }
    for (; i < count; ++i) destination[i] = table[source[i]];
}
