#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "guarded_memory.h"

GuardedBlock AllocateGuarded(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = (size + page - 1) / page * page;
    GuardedBlock block;
    block.total = usable + page;
    block.base = mmap(nullptr, block.total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
    if (block.base == MAP_FAILED ||
        mprotect(static_cast<char*>(block.base) + usable, page, PROT_NONE) != 0) {
        std::abort();
    }
    block.data = static_cast<char*>(block.base) + usable - size;
    return block;
}

void RetireGuarded(const GuardedBlock& block) {
    if (block.base != nullptr && mprotect(block.base, block.total, PROT_NONE) != 0) std::abort();
}

void ReleaseGuarded(const GuardedBlock& block) {
    if (block.base != nullptr) munmap(block.base, block.total);
}
