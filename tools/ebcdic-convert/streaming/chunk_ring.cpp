#include "chunk_ring.h"

void Stop(StopState& state, Failure failure, const std::string& error, bool broken_pipe) {
    {
        const std::lock_guard lock(state.mutex);
        if (state.stopped) return;
        state.stopped = true;
        state.outcome = {failure, broken_pipe, error};
    }
    state.changed.notify_all();
}

Chunk* ChunkRing::Next(std::size_t stage) {
    std::unique_lock lock(state_.mutex);
    state_.changed.wait(lock, [&] {
        if (state_.stopped) return true;
        return stage == 0 ? passed_[0] - passed_[last_stage()] < kChunks
                          : passed_[stage] < passed_[stage - 1];
    });
    return state_.stopped ? nullptr : &chunks_[passed_[stage] % kChunks];
}

void ChunkRing::Pass(std::size_t stage) {
    {
        const std::lock_guard lock(state_.mutex);
        ++passed_[stage];
    }
    state_.changed.notify_all();
}
