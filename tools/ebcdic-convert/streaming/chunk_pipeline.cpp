#include "streaming/chunk_pipeline.h"

#include <cstdint>
#include <cstring>
#include <thread>

#include "files/file_io.h"
#include "streaming/progress.h"

void MarkCrFree(Chunk& chunk, bool mark_cr_free) {
    chunk.cr_free = mark_cr_free && std::memchr(chunk.bytes, kEbcdicCarriageReturn,
                                                static_cast<std::size_t>(chunk.size)) == nullptr;
}

void ReadChunks(ChunkRing& ring, int input, const TranslationTable* table, bool mark_cr_free) {
    for (;;) {
        Chunk* chunk = ring.Next(0);
        if (chunk == nullptr) return;
        std::string reason;
        chunk->size = ReadSome(input, chunk->bytes, kChunkBytes, reason);
        if (chunk->size < 0) {
            Stop(ring.state(), Failure::Read, reason);
            return;
        }
        CountBytesRead(static_cast<std::uint64_t>(chunk->size));
        if (table != nullptr) {
            TranslateBytes(*table, chunk->bytes, chunk->bytes, static_cast<std::int32_t>(chunk->size));
        }
        MarkCrFree(*chunk, mark_cr_free);
        const bool last = chunk->size == 0;
        ring.Pass(0);
        if (last) return;
    }
}

void WriteChunks(ChunkRing& ring, int output, const TranslationTable* table) {
    const std::size_t stage = ring.last_stage();
    for (;;) {
        Chunk* chunk = ring.Next(stage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        if (!last) {
            const auto size = static_cast<std::size_t>(chunk->size);
            if (table != nullptr) {
                TranslateBytes(*table, chunk->bytes, chunk->bytes, static_cast<std::int32_t>(size));
            }
            std::string reason;
            bool broken_pipe = false;
            if (!WriteAll(output, chunk->bytes, size, reason, broken_pipe)) {
                Stop(ring.state(), Failure::Write, reason, broken_pipe);
                return;
            }
            CountBytesWritten(size);
        }
        ring.Pass(stage);
        if (last) return;
    }
}

StreamOutcome RunStages(StopState& state, std::function<void()> read, const std::function<void()>& write,
                        const std::function<void()>& middle) {
    std::thread reader(std::move(read));
    std::thread writer(write);
    middle();
    writer.join();
    StreamOutcome outcome;
    {
        const std::lock_guard lock(state.mutex);
        outcome = state.outcome;
    }
    // Without a failure, or after its own, the reader has passed its last
    // chunk.
    if (outcome.failure == Failure::None || outcome.failure == Failure::Read) {
        reader.join();
    } else {
        reader.detach();
    }
    return outcome;
}
