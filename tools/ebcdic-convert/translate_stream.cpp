#include "translate_stream.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "file_io.h"

namespace {

// Small enough to stay in the second-level cache while it is translated
// and written: larger chunks measured slower.
constexpr std::size_t kChunkBytes = 128 * 1024;
constexpr std::size_t kChunks = 8;

struct Chunk {
    // Page-aligned: the kernel copies into an aligned buffer at well over
    // twice the speed of a misaligned one.
    alignas(4096) unsigned char bytes[kChunkBytes];
    long size = 0;  // bytes held; 0 marks the end of the stream
};

// Chunk k passes reading, then translation, then writing; each count says
// how many chunks have passed that stage.
struct Ring {
    Chunk chunks[kChunks];
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t read = 0;
    std::size_t translated = 0;
    std::size_t written = 0;
    bool stop_reading = false;  // set when writing failed
    StreamOutcome outcome;
};

// Waits until `ready` holds and gives chunk `index`, which the caller then
// works on outside the lock.
template <typename Ready>
Chunk& WaitFor(Ring& ring, Ready ready, std::size_t index) {
    std::unique_lock lock(ring.mutex);
    ring.changed.wait(lock, ready);
    return ring.chunks[index % kChunks];
}

// Counts one more chunk as past `stage` and wakes the other stages.
void Pass(Ring& ring, std::size_t& stage) {
    {
        const std::lock_guard lock(ring.mutex);
        ++stage;
    }
    ring.changed.notify_all();
}

void ReadChunks(Ring& ring, int input) {
    for (std::size_t k = 0;; ++k) {
        Chunk& chunk = WaitFor(ring, [&] { return ring.read - ring.written < kChunks; }, k);
        bool stop = false;
        {
            const std::lock_guard lock(ring.mutex);
            stop = ring.stop_reading;
        }
        std::string error;
        chunk.size = stop ? 0 : ReadSome(input, chunk.bytes, kChunkBytes, error);
        if (chunk.size < 0) {
            const std::lock_guard lock(ring.mutex);
            ring.outcome.read_failed = true;
            ring.outcome.error = error;
            chunk.size = 0;
        }
        const bool last = chunk.size == 0;
        Pass(ring, ring.read);
        if (last) return;
    }
}

void WriteChunks(Ring& ring, int output) {
    bool failed = false;
    for (std::size_t k = 0;; ++k) {
        Chunk& chunk = WaitFor(ring, [&] { return ring.written < ring.translated; }, k);
        const bool last = chunk.size == 0;
        if (!last && !failed) {
            std::string error;
            bool broken_pipe = false;
            if (!WriteAll(output, chunk.bytes, static_cast<std::size_t>(chunk.size), error, broken_pipe)) {
                // Keep taking chunks, unwritten, so that the reader is never
                // left waiting for room, until it sees the stop.
                failed = true;
                const std::lock_guard lock(ring.mutex);
                ring.stop_reading = true;
                ring.outcome.write_failed = true;
                ring.outcome.broken_pipe = broken_pipe;
                ring.outcome.error = error;
            }
        }
        Pass(ring, ring.written);
        if (last) return;
    }
}

}  // namespace

StreamOutcome TranslateStream(const TranslationTable& table, int input, int output) {
    const auto owned = std::make_unique<Ring>();
    Ring& ring = *owned;
    std::thread reader(ReadChunks, std::ref(ring), input);
    std::thread writer(WriteChunks, std::ref(ring), output);
    for (std::size_t k = 0;; ++k) {
        Chunk& chunk = WaitFor(ring, [&] { return ring.translated < ring.read; }, k);
        const bool last = chunk.size == 0;
        TranslateBytes(table, chunk.bytes, chunk.bytes, static_cast<std::int32_t>(chunk.size));
        Pass(ring, ring.translated);
        if (last) break;
    }
    reader.join();
    writer.join();
    return ring.outcome;
}
