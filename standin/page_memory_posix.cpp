#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "page_memory.h"

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* MapPages(std::size_t size) {
    void* const base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    return base;
}

void ProtectPagesNone(void* at, std::size_t size) {
    if (mprotect(at, size, PROT_NONE) != 0) std::abort();
}

void UnmapPages(void* base, std::size_t size) { munmap(base, size); }
