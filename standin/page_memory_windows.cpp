#include <windows.h>

#include <cstdlib>

#include "page_memory.h"

std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void* MapPages(std::size_t size) {
    void* const base = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) std::abort();
    return base;
}

void ProtectPagesNone(void* at, std::size_t size) {
    DWORD old_protection = 0;
    if (!VirtualProtect(at, size, PAGE_NOACCESS, &old_protection)) std::abort();
}

void UnmapPages(void* base, std::size_t) { VirtualFree(base, 0, MEM_RELEASE); }
