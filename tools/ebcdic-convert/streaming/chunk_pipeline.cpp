#include "streaming/chunk_pipeline.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "common/ebcdic_bytes.h"
#include "files/file_io.h"

long ReadInput(ChunkRing& ring, const Endpoints& ends, unsigned char* to, std::size_t room) {
    std::string reason;
    const long got = ReadSome(ends.input, to, room, reason);
    if (got < 0) {
        Stop(ring.state(), Failure::Read, reason);
        return -1;
    }
    ends.counters->Read(static_cast<std::uint64_t>(got));
    return got;
}

bool WriteOutput(ChunkRing& ring, const Endpoints& ends, const unsigned char* bytes, std::size_t size) {
    if (size == 0) return true;
    std::string reason;
    bool broken_pipe = false;
    if (!WriteAll(ends.output, bytes, size, reason, broken_pipe)) {
        Stop(ring.state(), Failure::Write, reason, broken_pipe);
        return false;
    }
    ends.counters->Wrote(size);
    return true;
}

void MarkCrFree(Chunk& chunk, bool mark_cr_free) {
    chunk.cr_free = mark_cr_free && std::memchr(chunk.bytes, kEbcdicCarriageReturn,
                                                static_cast<std::size_t>(chunk.size)) == nullptr;
}

void ReadChunks(ChunkRing& ring, const Endpoints& ends, const TranslationTable* table, bool mark_cr_free) {
    EachChunk(ring, 0, [&](Chunk& chunk) {
        chunk.size = ReadInput(ring, ends, chunk.bytes, kChunkBytes);
        if (chunk.size < 0) return false;
        chunk.end = chunk.size == 0;
        if (table != nullptr) {
            TranslateBytes(*table, chunk.bytes, chunk.bytes, static_cast<std::int32_t>(chunk.size));
        }
        MarkCrFree(chunk, mark_cr_free);
        return true;
    });
}

void TranslateChunks(ChunkRing& ring, std::size_t stage, const TranslationTable& table) {
    EachChunk(ring, stage, [&](Chunk& chunk) {
        TranslateBytes(table, chunk.bytes, chunk.bytes, static_cast<std::int32_t>(chunk.size));
        return true;
    });
}

void WriteChunks(ChunkRing& ring, const Endpoints& ends, const TranslationTable* table) {
    EachChunk(ring, ring.last_stage(), [&](Chunk& chunk) {
        if (table != nullptr) {
            TranslateBytes(*table, chunk.bytes, chunk.bytes, static_cast<std::int32_t>(chunk.size));
        }
        return WriteOutput(ring, ends, chunk.bytes, static_cast<std::size_t>(chunk.size));
    });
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
