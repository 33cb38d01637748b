// Buffers for kernel tests: each ends right before an inaccessible page and
// has bytes before it that must stay as they are, or begins right after one
// and has such bytes after it. Any access past either end shows.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <vector>

#include "guarded_memory.h"

inline constexpr std::size_t kMargin = 64;
inline constexpr unsigned char kUntouched = 0xA5;

// `count` bytes in a block of their own, with kMargin bytes of kUntouched on
// the side away from the inaccessible page.
struct GuardedBuffer {
    GuardedBlock block;
    unsigned char* bytes;
};

inline GuardedBuffer MakeBuffer(std::size_t count, bool after_guard) {
    const GuardedBlock block =
        after_guard ? AllocateAfterGuard(count + kMargin) : AllocateGuarded(count + kMargin);
    auto* start = reinterpret_cast<unsigned char*>(block.data);
    std::memset(start, kUntouched, count + kMargin);
    return {block, after_guard ? start : start + kMargin};
}

// The margin around `buffer` still holds kUntouched.
inline testing::AssertionResult MarginUntouched(const GuardedBuffer& buffer, std::size_t count,
                                         bool after_guard) {
    const unsigned char* margin = after_guard ? buffer.bytes + count : buffer.bytes - kMargin;
    for (std::size_t i = 0; i < kMargin; ++i) {
        if (margin[i] != kUntouched) {
            return testing::AssertionFailure()
                   << "byte " << i << " of the margin " << (after_guard ? "after" : "before")
                   << " the buffer was written";
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult SameBytes(const unsigned char* actual, const std::vector<unsigned char>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            std::ostringstream difference;
            difference << "byte " << i << " is 0x" << std::hex << int{actual[i]}
                       << ", expected 0x" << int{expected[i]};
            return testing::AssertionFailure() << difference.str();
        }
    }
    return testing::AssertionSuccess();
}
