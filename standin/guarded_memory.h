// Blocks whose last byte sits right before an inaccessible page, so that an
// access one byte past the end faults at once.
#pragma once

#include <cstddef>

struct GuardedBlock {
    void* base = nullptr;
    std::size_t total = 0;
    char* data = nullptr;  // data[size] is the first inaccessible byte
};

GuardedBlock AllocateGuarded(std::size_t size);

// Makes the whole block inaccessible while keeping its addresses reserved,
// so that any later access faults instead of reaching memory reused by
// someone else.
void RetireGuarded(const GuardedBlock& block);

void ReleaseGuarded(const GuardedBlock& block);
