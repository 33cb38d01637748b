#include <cstdlib>

#include "scratch_memory.h"

unsigned char* AllocateScratch(std::size_t size) {
    return static_cast<unsigned char*>(std::malloc(size));
}

void ReleaseScratch(unsigned char* scratch) { std::free(scratch); }
