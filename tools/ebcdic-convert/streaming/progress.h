// --progress: what a long conversion has done so far, on standard error.
// The stream's stages add to the counters they are given (ProgressCounters)
// once per chunk; a reporter thread reads them at most twice a second.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "streaming/progress_counters.h"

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

// Reports on standard error while it lives: every half second a line, over
// the last one on a terminal (carriage return) and one below the other
// elsewhere; Finish prints the totals.
class ProgressReport {
public:
    ProgressReport(int input, ProgressUnits units, std::shared_ptr<const ProgressCounters> counters);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // Stops the reports and prints the totals, which say whether the run
    // `succeeded`.
    void Finish(bool succeeded);

private:
    ProgressState Snapshot() const;
    void Run();
    void Stop();

    const ProgressUnits units_;
    const std::shared_ptr<const ProgressCounters> counters_;
    const bool terminal_;
    const std::optional<std::uint64_t> total_;
    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable stop_changed_;
    bool stop_ = false;
    std::size_t shown_ = 0;  // on a terminal: the length of the line shown
    std::thread thread_;
};
