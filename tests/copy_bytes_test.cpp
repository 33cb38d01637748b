// Each copy kernel and CopyBytes: every count from 0 to 300 and a few large
// ones, into and out of buffers that end at or start after an inaccessible
// page, with nothing outside the destination written.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "copy_bytes.h"
#include "guarded_buffers.h"
#include "per_kernel_test.h"

namespace {

const auto kCopies = KernelsAndPublicFunction(CopyKernels(), "CopyBytes", CopyKernel{CopyBytes});

using Copy = PerKernel<CopyKernel>;

INSTANTIATE_TEST_SUITE_P(CopyBytes, Copy, testing::ValuesIn(kCopies), KernelName<CopyKernel>);

TEST_P(Copy, CopiesExactlyCountBytes) {
    std::vector<std::size_t> counts;
    for (std::size_t count = 0; count <= 300; ++count) counts.push_back(count);
    // Each side of the words kernel's hand-over to memcpy, and large ones.
    for (const std::size_t count : {511u, 512u, 513u, 4096u + 5, 65536u + 7, (1u << 20) + 13}) {
        counts.push_back(count);
    }
    for (const bool after_guard : {false, true}) {
        for (const std::size_t count : counts) {
            SCOPED_TRACE(testing::Message() << "count " << count << (after_guard ? ", after" : ", before")
                                            << " a guard page");
            std::vector<unsigned char> bytes(count);
            std::mt19937 random(static_cast<unsigned>(count));
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
            const GuardedBuffer source = MakeBuffer(count, after_guard);
            const GuardedBuffer destination = MakeBuffer(count, after_guard);
            std::copy(bytes.begin(), bytes.end(), source.bytes);

            GetParam().run(destination.bytes, source.bytes, count);

            EXPECT_TRUE(SameBytes(destination.bytes, bytes));
            EXPECT_TRUE(MarginUntouched(destination, count, after_guard));
            ReleaseGuarded(source.block);
            ReleaseGuarded(destination.block);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
