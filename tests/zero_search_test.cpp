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

struct SearchCase {
    const char* name;
    std::size_t (*count)(const char* text);
    bool needs_avx2;
};

const SearchCase kSearches[] = {
    {"Avx2", CountBytesBeforeZeroAvx2, true},
    {"CountBytesBeforeZero", CountBytesBeforeZero, false},
};

class ZeroSearch : public PerKernel<SearchCase> {
  protected:
    std::size_t Count(const char* text) const { return GetParam().count(text); }
};

INSTANTIATE_TEST_SUITE_P(ZeroSearch, ZeroSearch, testing::ValuesIn(kSearches), CaseName<SearchCase>);

// Non-zero string bytes of both halves, so that no signed comparison slips
// through.
void FillString(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (i * 97) % 255);
    text[length] = 0;
}

constexpr std::size_t kLongest = 300;

// Zero bytes right before the string and a zero byte after the terminator:
// the search must ignore the ones before and stop at the first.
TEST_P(ZeroSearch, CountsEveryLengthAtEveryAlignment) {
    std::vector<char> storage(64 + 64 + kLongest + 64);
    auto* aligned = storage.data() + (64 - reinterpret_cast<std::uintptr_t>(storage.data()) % 64);
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t length = 0; length <= kLongest; ++length) {
            std::memset(storage.data(), 0, storage.size());
            char* text = aligned + offset;
            FillString(text, length);
            text[length + 1] = 'x';
            ASSERT_EQ(Count(text), length) << "offset " << offset << " from a 64-byte boundary";
        }
    }
}

// Heap strings of exactly their size: AddressSanitizer would report the
// search's reads past them if it checked them.
TEST_P(ZeroSearch, CountsStringsOfExactlyTheirSize) {
    for (std::size_t length = 0; length <= 100; ++length) {
        const auto text = std::make_unique<char[]>(length + 1);
        FillString(text.get(), length);
        ASSERT_EQ(Count(text.get()), length);
    }
}

// The zero byte is the last byte before an inaccessible page: any read past
// its block faults.
TEST_P(ZeroSearch, StopsAtTheLastByteBeforeAnInaccessiblePage) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        const GuardedBlock block = AllocateGuarded(length + 1);
        FillString(block.data, length);
        EXPECT_EQ(Count(block.data), length);
        ReleaseGuarded(block);
    }
}

// The string begins right after an inaccessible page, or a few bytes past
// it: any read before the block that holds text[0] faults.
TEST_P(ZeroSearch, StartsRightAfterAnInaccessiblePage) {
    const GuardedBlock block = AllocateAfterGuard(64 + kLongest + 1);
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t length = 0; length <= kLongest; ++length) {
            FillString(block.data + offset, length);
            ASSERT_EQ(Count(block.data + offset), length) << "offset " << offset << " from the page";
        }
    }
    ReleaseGuarded(block);
}

}  // namespace
