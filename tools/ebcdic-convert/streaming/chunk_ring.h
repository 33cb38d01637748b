// A ring of chunks that pass the stages of a stream in order, each stage
// in a thread of its own, and the stop state that the rings of one stream
// share: the first failure stops every stage.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

// Small enough to stay in the second-level cache while it is translated
// and written: larger chunks measured slower.
inline constexpr std::size_t kChunkBytes = 128 * 1024;
inline constexpr std::size_t kChunks = 8;

struct Chunk {
    // Page-aligned: the kernel copies into an aligned buffer at well over
    // twice the speed of a misaligned one.
    alignas(4096) unsigned char bytes[kChunkBytes];
    long size = 0;  // bytes held; 0 marks the end of the stream
    // The reader was given a byte to watch for and found none: a framer
    // told so can skip looking for it, on the thread that limits speed.
    bool lacks_watched_byte = false;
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

// What the rings of one stream share.
struct StopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    StreamOutcome outcome;
};

// Records the first failure and wakes every stage, which then stops.
void Stop(StopState& state, Failure failure, const std::string& error, bool broken_pipe = false);

// kChunks chunks, each passing `stages` stages in turn.
class ChunkRing {
public:
    static constexpr std::size_t kMostStages = 3;

    ChunkRing(StopState& state, std::size_t stages) : state_(state), stages_(stages) {}
    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;

    // Waits until the next chunk for `stage` has passed the stage before
    // (the first stage: until the last stage has freed one) and gives it,
    // for the caller to work on outside the lock; nullptr once stopped.
    Chunk* Next(std::size_t stage);
    // Counts the chunk that Next gave as past `stage`.
    void Pass(std::size_t stage);

    std::size_t last_stage() const { return stages_ - 1; }
    StopState& state() const { return state_; }

private:
    StopState& state_;
    const std::size_t stages_;
    std::size_t passed_[kMostStages] = {};  // how many chunks have passed each stage
    Chunk chunks_[kChunks];
};
