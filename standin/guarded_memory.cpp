#include "guarded_memory.h"

#include "page_memory.h"

namespace {

// `usable` bytes (whole pages) and one inaccessible page, which starts
// `guard_at` bytes into the block: after the usable pages, or at 0.
GuardedBlock Reserve(std::size_t usable, std::size_t guard_at) {
    GuardedBlock block;
    block.total = usable + PageSize();
    block.base = MapPages(block.total);
    ProtectPagesNone(static_cast<char*>(block.base) + guard_at, PageSize());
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

void RetireGuarded(const GuardedBlock& block) {
    if (block.base != nullptr) ProtectPagesNone(block.base, block.total);
}

void ReleaseGuarded(const GuardedBlock& block) {
    if (block.base != nullptr) UnmapPages(block.base, block.total);
}
