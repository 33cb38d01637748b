// Copying the translation into the host's storage.
#pragma once

#include <cstddef>

// Copies `count` bytes; the two ranges do not overlap. Chooses its kernel
// for this CPU once, when the program or the DLL is loaded.
void CopyBytes(unsigned char* destination, const unsigned char* source, std::size_t count);
