#include "streaming/translate_stream.h"

#include <cstdint>
#include <memory>

namespace {

// Each chunk is read, translated in place, then written.
struct ByteStream {
    StopState state;
    ChunkRing ring{state, 3};
};

constexpr std::size_t kTranslateStage = 1;

void TranslateChunks(ChunkRing& ring, const TranslationTable& table) {
    for (;;) {
        Chunk* chunk = ring.Next(kTranslateStage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        TranslateBytes(table, chunk->bytes, chunk->bytes, static_cast<std::int32_t>(chunk->size));
        ring.Pass(kTranslateStage);
        if (last) return;
    }
}

}  // namespace

StreamOutcome TranslateStream(const TranslationTable& table, int input, int output) {
    const auto stream = std::make_shared<ByteStream>();
    return RunStages(
        stream->state, [stream, input] { ReadChunks(stream->ring, input, nullptr); },
        [&] { WriteChunks(stream->ring, output, nullptr); }, [&] { TranslateChunks(stream->ring, table); });
}
