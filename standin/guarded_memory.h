// Blocks with an inaccessible page right after their last byte, or right
// before their first, so that an access one byte outside faults at once.
#pragma once

#include <cstddef>

struct GuardedBlock {
    void* base = nullptr;
    std::size_t total = 0;
    char* data = nullptr;
};

// data[size] is the first byte of an inaccessible page.
GuardedBlock AllocateGuarded(std::size_t size);
// data[-1] is the last byte of an inaccessible page.
GuardedBlock AllocateAfterGuard(std::size_t size);

// Makes the whole block inaccessible while keeping its addresses reserved,
// so that any later access faults instead of reaching memory reused by
// someone else.
void RetireGuarded(const GuardedBlock& block);

void ReleaseGuarded(const GuardedBlock& block);
