// Storage of the DLL's own for the length of one call: the translated
// source is kept there while the host prepares the result string.
#pragma once

#include <cstddef>

// Sources up to this length, zero byte included, are translated on the
// stack, the rest in scratch memory. With it the exports' frame stays
// within one page: it needs no stack probe and fits any thread that can
// make an ordinary call, while a longer one could overrun a host thread's
// small stack.
constexpr std::size_t kStackScratchBytes = 3072;

// `size` bytes, or null when there is no memory.
unsigned char* AllocateScratch(std::size_t size);
void ReleaseScratch(unsigned char* scratch);
