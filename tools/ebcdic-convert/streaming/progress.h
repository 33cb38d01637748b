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
#include "streaming/progress_text.h"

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
