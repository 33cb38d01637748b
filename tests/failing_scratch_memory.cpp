#include "failing_scratch_memory.h"

#include <atomic>
#include <cstdlib>

#include "scratch_memory.h"

namespace {

std::atomic<bool> g_fail{false};
std::atomic<int> g_requests{0};

}  // namespace

void FailScratchAllocations(bool fail) { g_fail = fail; }

int ScratchRequests() { return g_requests; }

unsigned char* AllocateScratch(std::size_t size) {
    ++g_requests;
    return g_fail ? nullptr : static_cast<unsigned char*>(std::malloc(size));
}

void ReleaseScratch(unsigned char* scratch) { std::free(scratch); }
