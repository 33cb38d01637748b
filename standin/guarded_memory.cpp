#include "guarded_memory.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

std::size_t PageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// `usable` bytes (whole pages) and one inaccessible page, which starts
// `guard_at` bytes into the block: after the usable pages, or at 0.
GuardedBlock Reserve(std::size_t usable, std::size_t guard_at) {
    const std::size_t page = PageSize();
    GuardedBlock block;
    block.total = usable + page;
#if defined(_WIN32)
    block.base = VirtualAlloc(nullptr, block.total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old_protection = 0;
    if (block.base == nullptr ||
        !VirtualProtect(static_cast<char*>(block.base) + guard_at, page, PAGE_NOACCESS,
                        &old_protection)) {
        std::abort();
    }
#else
    block.base = mmap(nullptr, block.total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
    if (block.base == MAP_FAILED ||
        mprotect(static_cast<char*>(block.base) + guard_at, page, PROT_NONE) != 0) {
        std::abort();
    }
#endif
    return block;
}

std::size_t WholePages(std::size_t size) {
    const std::size_t page = PageSize();
    return (size + page - 1) / page * page;
}

}  // namespace

GuardedBlock AllocateGuarded(std::size_t size) {
    const std::size_t usable = WholePages(size);
    GuardedBlock block = Reserve(usable, usable);
    block.data = static_cast<char*>(block.base) + usable - size;
    return block;
}

GuardedBlock AllocateAfterGuard(std::size_t size) {
    GuardedBlock block = Reserve(WholePages(size), 0);
    block.data = static_cast<char*>(block.base) + PageSize();
    return block;
}

void ReleaseGuarded(const GuardedBlock& block) {
    if (block.base == nullptr) return;
#if defined(_WIN32)
    VirtualFree(block.base, 0, MEM_RELEASE);
#else
    munmap(block.base, block.total);
#endif
}
