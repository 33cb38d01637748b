// The plain translation loop that TranslateBytes is measured against,
// compiled on its own so that it stays exactly what it says.
#pragma once

#include <cstddef>
#include <cstdint>

void ReferenceLoop(const std::uint8_t* table, const unsigned char* source, unsigned char* destination,
                   std::size_t count);
