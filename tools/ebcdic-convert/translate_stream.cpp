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
    bool failed = false;  // a read or a write failed: every stage stops
    StreamOutcome outcome;
};

// Waits until `ready` holds and gives chunk `index`, which the caller then
// works on outside the lock; nullptr once a stage has failed.
template <typename Ready>
Chunk* WaitFor(Ring& ring, Ready ready, std::size_t index) {
    std::unique_lock lock(ring.mutex);
    ring.changed.wait(lock, [&] { return ring.failed || ready(); });
    return ring.failed ? nullptr : &ring.chunks[index % kChunks];
}

// Counts one more chunk as past `stage` and wakes the other stages.
void Pass(Ring& ring, std::size_t& stage) {
    {
        const std::lock_guard lock(ring.mutex);
        ++stage;
    }
    ring.changed.notify_all();
}

// Records the first failure and stops every stage.
void Stop(Ring& ring, bool reading, const std::string& reason, bool broken_pipe) {
    {
        const std::lock_guard lock(ring.mutex);
        if (ring.failed) return;
        ring.failed = true;
        ring.outcome.read_failed = reading;
        ring.outcome.write_failed = !reading;
        ring.outcome.broken_pipe = broken_pipe;
        ring.outcome.error = reason;
    }
    ring.changed.notify_all();
}

// Holds the ring too, since TranslateStream may return while it still waits
// on input.
void ReadChunks(std::shared_ptr<Ring> owner, int input) {
    Ring& ring = *owner;
    for (std::size_t k = 0;; ++k) {
        Chunk* chunk = WaitFor(ring, [&] { return ring.read - ring.written < kChunks; }, k);
        if (chunk == nullptr) return;
        std::string reason;
        chunk->size = ReadSome(input, chunk->bytes, kChunkBytes, reason);
        if (chunk->size < 0) {
            Stop(ring, true, reason, false);
            return;
        }
        const bool last = chunk->size == 0;
        Pass(ring, ring.read);
        if (last) return;
    }
}

void TranslateChunks(Ring& ring, const TranslationTable& table) {
    for (std::size_t k = 0;; ++k) {
        Chunk* chunk = WaitFor(ring, [&] { return ring.translated < ring.read; }, k);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        TranslateBytes(table, chunk->bytes, chunk->bytes, static_cast<std::int32_t>(chunk->size));
        Pass(ring, ring.translated);
        if (last) return;
    }
}

void WriteChunks(Ring& ring, int output) {
    for (std::size_t k = 0;; ++k) {
        Chunk* chunk = WaitFor(ring, [&] { return ring.written < ring.translated; }, k);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        std::string reason;
        bool broken_pipe = false;
        if (!last && !WriteAll(output, chunk->bytes, static_cast<std::size_t>(chunk->size), reason, broken_pipe)) {
            Stop(ring, false, reason, broken_pipe);
            return;
        }
        Pass(ring, ring.written);
        if (last) return;
    }
}

}  // namespace

StreamOutcome TranslateStream(const TranslationTable& table, int input, int output) {
    const auto ring = std::make_shared<Ring>();
    std::thread reader(ReadChunks, ring, input);
    std::thread writer(WriteChunks, std::ref(*ring), output);
    TranslateChunks(*ring, table);
    writer.join();
    bool write_failed = false;
    {
        const std::lock_guard lock(ring->mutex);
        write_failed = ring->outcome.write_failed;
    }
    if (write_failed) {
        reader.detach();
    } else {
        reader.join();
    }
    const std::lock_guard lock(ring->mutex);
    return ring->outcome;
}
