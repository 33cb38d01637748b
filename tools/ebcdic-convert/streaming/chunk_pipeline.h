// The threads that stream a file through ebcdic-convert: a reader, a middle
// stage and a writer, passing chunks through rings. A chunk passes the
// stages of its ring in order, each stage in one thread, so that the
// kernel's copying overlaps the work in between; memory stays at a few
// chunks whatever the size. All rings of one stream share one stop state:
// the first failure stops every stage.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "streaming/chunk_ring.h"
#include "streaming/progress_counters.h"
#include "translate.h"

// Where a stream reads and writes, and what it counts on the way. Held by
// value: a reader left running after a failure keeps the counters alive.
struct Endpoints {
    int input = -1;
    int output = -1;
    std::shared_ptr<ProgressCounters> counters = std::make_shared<ProgressCounters>();
};

// Gives `work` each chunk that reaches `stage` of the ring in turn and
// passes it on, up to the stream's end chunk. `work(chunk)` returns false
// when it has stopped the stream; a reader (stage 0) sets the chunk's end.
template <typename Work>
void EachChunk(ChunkRing& ring, std::size_t stage, Work&& work) {
    for (;;) {
        Chunk* chunk = ring.Next(stage);
        if (chunk == nullptr || !work(*chunk)) return;
        const bool end = chunk->end;
        ring.Pass(stage);
        if (end) return;
    }
}

// Reads what the input has for now, up to `room` bytes, and counts it;
// returns the count, 0 at the input's end, or -1 once the read has failed
// and stopped the stream.
long ReadInput(ChunkRing& ring, const Endpoints& ends, unsigned char* to, std::size_t room);

// Writes `size` bytes to the output and counts them; false once the write
// has failed and stopped the stream.
bool WriteOutput(ChunkRing& ring, const Endpoints& ends, const unsigned char* bytes, std::size_t size);

// Sets Chunk::cr_free for the chunk's bytes as they stand, in EBCDIC, when
// `mark_cr_free`; a reader calls it last, before it passes the chunk.
void MarkCrFree(Chunk& chunk, bool mark_cr_free);

// Stage 0: reads the input to its end into the ring's chunks, translating
// each through `table` when one is given, and with `mark_cr_free` marking
// those that hold no EBCDIC CR after translation; ends with the end chunk.
void ReadChunks(ChunkRing& ring, const Endpoints& ends, const TranslationTable* table, bool mark_cr_free = false);

// Translates each chunk that reaches `stage` in place through `table`.
void TranslateChunks(ChunkRing& ring, std::size_t stage, const TranslationTable& table);

// The last stage: writes each chunk to the output, translating it through
// `table` first when one is given, up to the end chunk.
void WriteChunks(ChunkRing& ring, const Endpoints& ends, const TranslationTable* table);

// Runs `read` and `write` in threads of their own and `middle` in this one,
// and returns the outcome once the writer has ended. A reader stopped by a
// failure elsewhere may be waiting for input that never comes: it is left
// to end with the program, so `read` must own what it uses, `state`
// included.
StreamOutcome RunStages(StopState& state, std::function<void()> read, const std::function<void()>& write,
                        const std::function<void()>& middle);
