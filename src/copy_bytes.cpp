#include "copy_bytes.h"

#include <cstdint>
#include <cstring>

#include "kernels.h"

// A call of msvcrt's memcpy under Wine costs as much as the rest of
// converting a short string, so short copies are made here, eight bytes at
// a time.
void CopyBytesWords(unsigned char* destination, const unsigned char* source, std::size_t count) {
    if (count > 512) {
        std::memcpy(destination, source, count);
        return;
    }
    for (; count >= 8; count -= 8, source += 8, destination += 8) {
        std::uint64_t word;
        std::memcpy(&word, source, sizeof word);
        std::memcpy(destination, &word, sizeof word);
    }
    for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}
