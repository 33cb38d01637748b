// A ring of chunks that pass the stages of a stream in order, each stage
// in a thread of its own, and the stop state that the rings of one stream
// share: the first failure stops every stage.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// Small enough to stay in the second-level cache while it is translated
// and written: larger chunks measured slower.
inline constexpr std::size_t kChunkBytes = 128 * 1024;
inline constexpr std::size_t kChunks = 8;

struct Chunk {
    // Page-aligned: the kernel copies into an aligned buffer at well over
    // twice the speed of a misaligned one.
    alignas(4096) unsigned char bytes[kChunkBytes];
    long size = 0;     // bytes held
    bool end = false;  // the last chunk of the stream, which holds no bytes
    // The reader was asked to look for EBCDIC CR and found none: a framer
    // told so can skip looking for it, on the thread that limits speed.
    bool cr_free = false;
};

enum class Failure {
    None,
    Read,
    Write,
    MalformedInput,  // the records or lines do not frame
};

struct StreamOutcome {
    Failure failure = Failure::None;
    bool broken_pipe = false;  // the write failed because the reader went away
    std::string error;         // the system's reason, or what is malformed
};

// What the rings of one stream share: one lock, and the first failure.
struct StopState {
    std::mutex mutex;
    bool stopped = false;
    StreamOutcome outcome;
    // Each ring's own condition variable, which Stop wakes too. The rings
    // add theirs as they are made, before any stage runs, and live as long
    // as the state: members of one object, after it.
    std::vector<std::condition_variable*> rings;
};

// Records the first failure and wakes every stage, which then stops.
void Stop(StopState& state, Failure failure, const std::string& error, bool broken_pipe = false);

// kChunks chunks, each passing `stages` stages in turn.
class ChunkRing {
public:
    static constexpr std::size_t kMostStages = 3;

    ChunkRing(StopState& state, std::size_t stages);
    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;

    // Waits until the next chunk for `stage` has passed the stage before
    // and gives it, for the caller to work on outside the lock; nullptr
    // once stopped. The first stage waits until the last has freed a
    // chunk, and when it finds the ring full, until half of it is free:
    // it is woken once for half a ring, not for every chunk.
    Chunk* Next(std::size_t stage);
    // Counts the chunk that Next gave as past `stage`.
    void Pass(std::size_t stage);

    std::size_t last_stage() const { return stages_ - 1; }
    StopState& state() const { return state_; }

private:
    // Chunks that the first stage has passed and the last has not.
    std::size_t held() const { return passed_[0] - passed_[last_stage()]; }

    StopState& state_;
    // Its stages wait on it, so that passing a chunk wakes no stage of
    // another ring.
    std::condition_variable changed_;
    const std::size_t stages_;
    std::size_t passed_[kMostStages] = {};  // how many chunks have passed each stage
    Chunk chunks_[kChunks];
};
