#include <windows.h>

#include "scratch_memory.h"

// The process heap: no heap of the DLL's own to create or tear down.
unsigned char* AllocateScratch(std::size_t size) {
    return static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, size));
}

void ReleaseScratch(unsigned char* scratch) { HeapFree(GetProcessHeap(), 0, scratch); }
