#include "reference_loop.h"

void ReferenceLoop(const std::uint8_t* table, const unsigned char* source, unsigned char* destination,
                   std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) destination[i] = table[source[i]];
}
