#include "streaming/chunk_ring.h"

void Stop(StopState& state, Failure failure, const std::string& error, bool broken_pipe) {
    {
        const std::lock_guard lock(state.mutex);
        if (state.stopped) return;
        state.stopped = true;
        state.outcome = {failure, broken_pipe, error};
    }
    for (std::condition_variable* ring : state.rings) ring->notify_all();
}

ChunkRing::ChunkRing(StopState& state, std::size_t stages) : state_(state), stages_(stages) {
    state_.rings.push_back(&changed_);
}

Chunk* ChunkRing::Next(std::size_t stage) {
    std::unique_lock lock(state_.mutex);
    const std::size_t most_held = stage == 0 && held() == kChunks ? kChunks / 2 : kChunks - 1;
    changed_.wait(lock, [&] {
        if (state_.stopped) return true;
        return stage == 0 ? held() <= most_held : passed_[stage] < passed_[stage - 1];
    });
    return state_.stopped ? nullptr : &chunks_[passed_[stage] % kChunks];
}

void ChunkRing::Pass(std::size_t stage) {
    bool wake = true;
    {
        const std::lock_guard lock(state_.mutex);
        ++passed_[stage];
        // The first stage waits for the last only when it found the ring
        // full, and then for half of it: wake it only then.
        if (stage == last_stage()) wake = held() == kChunks / 2;
    }
    if (wake) changed_.notify_all();
}
