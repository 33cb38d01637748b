// Conversions whose source or host storage ends right before an
// inaccessible page: a read past the source's zero byte or a write past the
// length the host reported faults at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

#include "export_functions.h"
#include "guarded_memory.h"
#include "host_strings.h"
#include "standin_controls.h"
#include "translate.h"

namespace {

// A zero-terminated source of `length` non-zero bytes whose zero byte is the
// last accessible byte.
GuardedBlock GuardedSource(std::size_t length) {
    const GuardedBlock block = AllocateGuarded(length + 1);
    for (std::size_t i = 0; i < length; ++i) block.data[i] = static_cast<char>(1 + (i * 37) % 255);
    block.data[length] = 0;
    return block;
}

struct Direction {
    ConvertFunction convert;
    const TranslationTable* table;
};

std::vector<Direction> BothDirections() {
    return {{Exports().ascii_to_ebcdic, &AsciiToEbcdicTable},
            {Exports().ebcdic_to_ascii, &EbcdicToAsciiTable}};
}

TEST(GuardPages, SourcesEndingAtAnInaccessiblePage) {
    int conversions = 0;
    for (const Direction& direction : BothDirections()) {
        for (std::int32_t length = 0; length <= 300; ++length) {
            StandinReset();
            const GuardedBlock source = GuardedSource(static_cast<std::size_t>(length));
            HostStringHandle handle = 0;
            ASSERT_EQ(direction.convert(source.data, &handle), 1) << "length " << length;
            ASSERT_EQ(HostStorage(handle),
                      ExpectedStorage(*direction.table, source.data, length, length + 1, length + 1))
                << "length " << length;
            ReleaseGuarded(source);
            ++conversions;
        }
    }
    std::cout << "guarded-source conversions: " << conversions << " (lengths 0-300, both exports)\n";
}

struct HostCase {
    const char* name;
    StandinLengthMode mode;
    std::int32_t delta;
};

TEST(GuardPages, HostStorageEndingAtAnInaccessiblePage) {
    const HostCase cases[] = {
        {"exact", STANDIN_LENGTH_EXACT, 0},      {"one short", STANDIN_LENGTH_SHORTER, 1},
        {"two short", STANDIN_LENGTH_SHORTER, 2}, {"one longer", STANDIN_LENGTH_LONGER, 1},
        {"longer", STANDIN_LENGTH_LONGER, 9},
    };
    int conversions = 0;
    for (const HostCase& c : cases) {
        for (const Direction& direction : BothDirections()) {
            for (std::int32_t length = 0; length <= 300; ++length) {
                SCOPED_TRACE(testing::Message() << c.name << ", length " << length);
                StandinReset();
                StandinBehaviour behaviour{};
                behaviour.length_mode = c.mode;
                behaviour.delta = c.delta;
                behaviour.guarded = 1;
                StandinSetBehaviour(&behaviour);

                const GuardedBlock source = GuardedSource(static_cast<std::size_t>(length));
                HostStringHandle handle = 0;
                const std::int32_t returned = direction.convert(source.data, &handle);
                const std::int32_t reported = RecordedLength(1);
                if (reported <= 0) {
                    EXPECT_EQ(returned, 0);
                } else {
                    EXPECT_EQ(returned, reported >= length + 1 ? 1 : 0);
                    const Bytes storage = HostStorage(handle);
                    EXPECT_EQ(storage, ExpectedStorage(*direction.table, source.data, length, reported,
                                                       static_cast<std::int32_t>(storage.size())));
                }
                ReleaseGuarded(source);
                ++conversions;
            }
        }
    }
    std::cout << "guarded-storage conversions: " << conversions
              << " (lengths 0-300, both exports; exact, 1 and 2 short, 1 and 9 longer)\n";
}

}  // namespace
