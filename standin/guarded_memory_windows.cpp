#include <windows.h>

#include <cstdlib>

#include "guarded_memory.h"

GuardedBlock AllocateGuarded(std::size_t size) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t usable = (size + page - 1) / page * page;
    GuardedBlock block;
    block.total = usable + page;
    block.base = VirtualAlloc(nullptr, block.total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old_protection = 0;
    if (block.base == nullptr ||
        !VirtualProtect(static_cast<char*>(block.base) + usable, page, PAGE_NOACCESS,
                        &old_protection)) {
        std::abort();
    }
    block.data = static_cast<char*>(block.base) + usable - size;
    return block;
}

void RetireGuarded(const GuardedBlock& block) {
    DWORD old_protection = 0;
    if (block.base != nullptr &&
        !VirtualProtect(block.base, block.total, PAGE_NOACCESS, &old_protection)) {
        std::abort();
    }
}

void ReleaseGuarded(const GuardedBlock& block) {
    if (block.base != nullptr) VirtualFree(block.base, 0, MEM_RELEASE);
}
