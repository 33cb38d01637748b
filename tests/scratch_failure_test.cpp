// The export logic when its own storage for a long source cannot be had:
// it must call no host function and report failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ebcdic.h"
#include "failing_scratch_memory.h"
#include "scratch_memory.h"
#include "standin_controls.h"

namespace {

struct LengthCase {
    std::size_t length;  // bytes before the zero byte
    bool needs_memory;   // too long for the stack
};

TEST(ScratchMemory, AFailedAllocationCallsNoHostFunction) {
    const LengthCase cases[] = {{0, false}, {kStackScratchBytes - 1, false}, {kStackScratchBytes, true}, {100000, true}};
    for (const auto convert : {&AsciiToEbcdic, &EbcdicToAscii}) {
        for (const LengthCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "length " << c.length);
            StandinReset();
            const std::string source(c.length, 'A');
            HostStringHandle handle = 0x4711;
            const int requests = ScratchRequests();

            FailScratchAllocations(true);
            const std::int32_t returned = convert(source.c_str(), &handle);
            FailScratchAllocations(false);

            EXPECT_EQ(ScratchRequests() - requests, c.needs_memory ? 1 : 0);
            if (c.needs_memory) {
                EXPECT_EQ(returned, 0);
                EXPECT_EQ(StandinCallCount(), 0);
                EXPECT_EQ(handle, 0x4711u);
                EXPECT_EQ(convert(source.c_str(), &handle), 1) << "with memory again";
            } else {
                EXPECT_EQ(returned, 1);
                EXPECT_EQ(StandinCallCount(), 2);
            }
        }
    }
    StandinReset();
}

}  // namespace
