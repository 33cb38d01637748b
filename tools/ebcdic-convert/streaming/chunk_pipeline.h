// The threads that stream a file through ebcdic-convert: a reader, a middle
// stage and a writer, passing chunks through rings. A chunk passes the
// stages of its ring in order, each stage in one thread, so that the
// kernel's copying overlaps the work in between; memory stays at a few
// chunks whatever the size. All rings of one stream share one stop state:
// the first failure stops every stage.
#pragma once

#include <functional>

#include "streaming/chunk_ring.h"
#include "translate.h"

// Sets Chunk::cr_free for the chunk's bytes as they stand, in EBCDIC, when
// `mark_cr_free`; a stage-0 reader calls it last, before it passes the chunk.
void MarkCrFree(Chunk& chunk, bool mark_cr_free);

// Stage 0: reads `input` to its end into the ring's chunks, translating
// each through `table` when one is given, and with `mark_cr_free` marking
// those that hold no EBCDIC CR after translation; ends with an empty chunk.
void ReadChunks(ChunkRing& ring, int input, const TranslationTable* table, bool mark_cr_free = false);

// The last stage: writes each chunk to `output`, translating it through
// `table` first when one is given, up to the empty chunk.
void WriteChunks(ChunkRing& ring, int output, const TranslationTable* table);

// Runs `read` and `write` in threads of their own and `middle` in this one,
// and returns the outcome once the writer has ended. A reader stopped by a
// failure elsewhere may be waiting for input that never comes: it is left
// to end with the program, so `read` must own what it uses, `state`
// included.
StreamOutcome RunStages(StopState& state, std::function<void()> read, const std::function<void()>& write,
                        const std::function<void()>& middle);
