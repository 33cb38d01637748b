// The zero search: the right count at every length and alignment, and no
// read of a page that holds no byte of the string.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "guarded_memory.h"
#include "per_kernel_test.h"
#include "zero_search.h"

namespace {

const auto kSearches = KernelsAndPublicFunction(ZeroSearchKernels(), "CountBytesBeforeZero",
                                                ZeroSearchKernel{CountBytesBeforeZero});

using ZeroSearch = PerKernel<ZeroSearchKernel>;

INSTANTIATE_TEST_SUITE_P(ZeroSearch, ZeroSearch, testing::ValuesIn(kSearches), KernelName<ZeroSearchKernel>);

// Non-zero string bytes of both halves, so that no signed comparison slips
// through.
void FillString(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (i * 97) % 255);
    text[length] = 0;
}

constexpr std::size_t kLongest = 600;
// Offsets from a 64-byte boundary or from a page: every position within the
// widest block.
constexpr std::size_t kOffsets = 64;

// Where a string lies, and what is around it.
enum class Storage {
    // Zero bytes right before it and a non-zero byte after its zero byte:
    // the search must ignore the ones before and stop at the first.
    kBetweenZeros,
    // Heap storage of exactly its size: AddressSanitizer would report the
    // search's reads past it if it checked them.
    kExactHeap,
    // Its zero byte is the last byte before an inaccessible page: any read
    // past the zero byte's block faults.
    kEndingAtGuard,
    // It begins a few bytes after an inaccessible page: any read before the
    // block that holds text[0] faults.
    kStartingAfterGuard,
};

struct Placement {
    const char* name;
    Storage storage;
    std::size_t offsets;  // the offsets tried, from 0
};

// Lays out the string of `length` at `offset` as `storage` says and counts it.
std::size_t CountPlaced(ZeroSearchKernel count, Storage storage, std::size_t offset, std::size_t length) {
    switch (storage) {
    case Storage::kBetweenZeros: {
        std::vector<char> area(2 * kOffsets + kLongest + 64, 0);
        const std::size_t to_boundary = kOffsets - reinterpret_cast<std::uintptr_t>(area.data()) % kOffsets;
        char* text = area.data() + to_boundary + offset;
        FillString(text, length);
        text[length + 1] = 'x';
        return count(text);
    }
    case Storage::kExactHeap: {
        const auto text = std::make_unique<char[]>(length + 1);
        FillString(text.get(), length);
        return count(text.get());
    }
    case Storage::kEndingAtGuard: {
        const GuardedBlock block = AllocateGuarded(length + 1);
        FillString(block.data, length);
        const std::size_t counted = count(block.data);
        ReleaseGuarded(block);
        return counted;
    }
    case Storage::kStartingAfterGuard: {
        const GuardedBlock block = AllocateAfterGuard(offset + length + 1);
        FillString(block.data + offset, length);
        const std::size_t counted = count(block.data + offset);
        ReleaseGuarded(block);
        return counted;
    }
    }
    return 0;
}

TEST_P(ZeroSearch, CountsEveryLengthWhereverTheStringLies) {
    const Placement placements[] = {
        {"between zero bytes", Storage::kBetweenZeros, kOffsets},
        {"in heap storage of its size", Storage::kExactHeap, 1},
        {"ending at an inaccessible page", Storage::kEndingAtGuard, 1},
        {"starting after an inaccessible page", Storage::kStartingAfterGuard, kOffsets},
    };
    for (const Placement& placement : placements) {
        for (std::size_t offset = 0; offset < placement.offsets; ++offset) {
            for (std::size_t length = 0; length <= kLongest; ++length) {
                ASSERT_EQ(CountPlaced(GetParam().run, placement.storage, offset, length), length)
                    << placement.name << ", offset " << offset;
            }
        }
    }
}

}  // namespace
