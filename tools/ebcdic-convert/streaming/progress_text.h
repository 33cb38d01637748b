// The lines of --progress: a running report and the totals, from a
// snapshot of the counters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a snapshot of the counters shows.
struct ProgressState {
    std::uint64_t bytes_read = 0;
    std::uint64_t bytes_written = 0;
    std::uint64_t records = 0;
    std::uint64_t lines = 0;
    double seconds = 0;                  // since the conversion began
    std::optional<std::uint64_t> total;  // INPUT's size, when it is a regular file
    bool failed = false;                 // the run has ended in failure
};

// Which side holds records, if any: they are counted only in record modes.
enum class ProgressUnits { Bytes, RecordsIn, LinesIn };

// "12.6 MB of 104.9 MB (12%), 201 MB/s, 0:00:04 left, 157286 records":
// a line of the running report.
std::string ProgressLine(const ProgressState& state, ProgressUnits units);

// "104857600 bytes in, 104857600 bytes out, 1310720 records in, 1310720
// lines out, 0.52 s, 201 MB/s": the last line; after a failure it starts
// "failed after".
std::string ProgressSummary(const ProgressState& state, ProgressUnits units);
