// The lines of --progress from made-up snapshots: no total, an empty file,
// an input that grows past its total, a run of hours, units at their
// boundaries, records and lines in the singular and plural, a failed run.
#include <gtest/gtest.h>

#include <string>

#include "streaming/progress_text.h"

namespace {

struct Case {
    const char* label;
    ProgressState state;
    ProgressUnits units;
    const char* expected;
};

ProgressState State(std::uint64_t read, std::uint64_t written, double seconds,
                    std::optional<std::uint64_t> total = std::nullopt, std::uint64_t records = 0,
                    std::uint64_t lines = 0, bool failed = false) {
    return {read, written, records, lines, seconds, total, failed};
}

TEST(Progress, RunningLine) {
    const Case cases[] = {
        {"nothing read yet, no total", State(0, 0, 0), ProgressUnits::Bytes, "0 B, 0 B/s"},
        {"an empty regular file", State(0, 0, 0.5, 0), ProgressUnits::Bytes, "0 B of 0 B (100%), 0 B/s"},
        {"half way", State(50'000'000, 0, 2, 100'000'000), ProgressUnits::Bytes,
         "50.0 MB of 100.0 MB (50%), 25.0 MB/s, 0:00:02 left"},
        {"an input grown past its total", State(150'000'000, 0, 1, 100'000'000), ProgressUnits::Bytes,
         "150.0 MB of 100.0 MB (100%), 150.0 MB/s, 0:00:00 left"},
        {"a run of hours", State(1'000'000'000, 0, 1000, 10'000'000'000), ProgressUnits::Bytes,
         "1.0 GB of 10.0 GB (10%), 1.0 MB/s, 2:30:00 left"},
        {"a run of days", State(1'000'000, 0, 1000, 1'000'000'000), ProgressUnits::Bytes,
         "1.0 MB of 1.0 GB (0%), 1.0 kB/s, 277:30:00 left"},
        {"below a kilobyte, one record", State(999, 0, 1, std::nullopt, 1), ProgressUnits::RecordsIn, "999 B, 999 B/s, 1 record"},
        {"a kilobyte, no record yet", State(1000, 0, 1), ProgressUnits::RecordsIn, "1.0 kB, 1.0 kB/s, 0 records"},
        {"just below a megabyte shows as one", State(999'960, 0, 1), ProgressUnits::Bytes, "1.0 MB, 1.0 MB/s"},
        {"records written from lines", State(12'600'000, 0, 1, 104'900'000, 157'286), ProgressUnits::LinesIn,
         "12.6 MB of 104.9 MB (12%), 12.6 MB/s, 0:00:07 left, 157286 records"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.state, c.units), c.expected) << c.label;
}

TEST(Progress, Totals) {
    const Case cases[] = {
        {"a byte", State(1, 1, 0.5), ProgressUnits::Bytes, "1 byte in, 1 byte out, 0.50 s, 2 B/s"},
        {"no time at all", State(0, 0, 0), ProgressUnits::Bytes, "0 bytes in, 0 bytes out, 0.00 s, 0 B/s"},
        {"records to lines", State(104'857'600, 104'857'600, 0.52, std::nullopt, 1'310'720, 1'310'720),
         ProgressUnits::RecordsIn,
         "104857600 bytes in, 104857600 bytes out, 1310720 records in, 1310720 lines out, 0.52 s, 201.6 MB/s"},
        {"one line to one record", State(43, 84, 0.01, std::nullopt, 1, 1), ProgressUnits::LinesIn,
         "43 bytes in, 84 bytes out, 1 line in, 1 record out, 0.01 s, 4.3 kB/s"},
        {"a failed run", State(12, 0, 0.01, std::nullopt, 1, 0, true), ProgressUnits::RecordsIn,
         "failed after 12 bytes in, 0 bytes out, 1 record in, 0 lines out, 0.01 s, 1.2 kB/s"},
        {"a failed run of bytes", State(131'072, 65'536, 2, 1'000'000, 0, 0, true), ProgressUnits::Bytes,
         "failed after 131072 bytes in, 65536 bytes out, 2.00 s, 65.5 kB/s"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressSummary(c.state, c.units), c.expected) << c.label;
}

}  // namespace
