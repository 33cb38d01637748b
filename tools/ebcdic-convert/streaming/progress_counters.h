// What a stream has done so far, for --progress: its stages add to the
// counters once per chunk, so counting costs nothing measurable, and the
// report reads them from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>

struct ProgressCounters {
    std::atomic<std::uint64_t> bytes_read{0};
    std::atomic<std::uint64_t> bytes_written{0};
    std::atomic<std::uint64_t> records{0};  // on the EBCDIC side
    std::atomic<std::uint64_t> lines{0};    // on the ASCII side

    void Read(std::uint64_t bytes) { bytes_read.fetch_add(bytes, std::memory_order_relaxed); }
    void Wrote(std::uint64_t bytes) { bytes_written.fetch_add(bytes, std::memory_order_relaxed); }
    // What a framer has converted so far, records and lines.
    void Converted(std::uint64_t records_so_far, std::uint64_t lines_so_far) {
        records.store(records_so_far, std::memory_order_relaxed);
        lines.store(lines_so_far, std::memory_order_relaxed);
    }
};
