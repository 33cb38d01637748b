#include "streaming/progress.h"

#include <utility>

#include "files/console.h"
#include "files/file_io.h"
#include "files/stream_info.h"

namespace {

constexpr auto kInterval = std::chrono::milliseconds(500);

}  // namespace

ProgressReport::ProgressReport(int input, ProgressUnits units, std::shared_ptr<const ProgressCounters> counters)
    : units_(units),
      counters_(std::move(counters)),
      terminal_(IsTerminal(2)),
      total_(RegularFileSize(input)),
      start_(std::chrono::steady_clock::now()),
      thread_([this] { Run(); }) {}

ProgressReport::~ProgressReport() { Stop(); }

ProgressState ProgressReport::Snapshot() const {
    const ProgressCounters& counters = *counters_;
    ProgressState state;
    state.bytes_read = counters.bytes_read.load(std::memory_order_relaxed);
    state.bytes_written = counters.bytes_written.load(std::memory_order_relaxed);
    state.records = counters.records.load(std::memory_order_relaxed);
    state.lines = counters.lines.load(std::memory_order_relaxed);
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    state.total = total_;
    return state;
}

void ProgressReport::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_changed_.wait_for(lock, kInterval, [this] { return stop_; })) {
        const std::string line = ProgressLine(Snapshot(), units_);
        if (!terminal_) {
            PrintError(line);
            continue;
        }
        // Over the line before, blanking what is left of a longer one.
        std::string shown(1, '\r');
        shown += line;
        if (line.size() < shown_) shown.append(shown_ - line.size(), ' ');
        shown_ = line.size();
        std::string reason;
        bool broken_pipe = false;
        WriteAll(2, reinterpret_cast<const unsigned char*>(shown.data()), shown.size(), reason, broken_pipe);
    }
}

void ProgressReport::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stop_changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ProgressReport::Finish(bool succeeded) {
    Stop();
    ProgressState state = Snapshot();
    state.failed = !succeeded;
    const std::string summary = ProgressSummary(state, units_);
    if (terminal_ && shown_ > 0) {
        std::string blank(shown_ + 2, ' ');
        blank.front() = blank.back() = '\r';
        std::string reason;
        bool broken_pipe = false;
        WriteAll(2, reinterpret_cast<const unsigned char*>(blank.data()), blank.size(), reason, broken_pipe);
    }
    PrintError(summary);
}
