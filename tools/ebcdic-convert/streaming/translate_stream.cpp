#include "streaming/translate_stream.h"

#include <memory>

namespace {

// Each chunk is read, translated in place, then written.
struct ByteStream {
    StopState state;
    ChunkRing ring{state, 3};
};

}  // namespace

StreamOutcome TranslateStream(const TranslationTable& table, const Endpoints& ends) {
    const auto stream = std::make_shared<ByteStream>();
    return RunStages(
        stream->state, [stream, ends] { ReadChunks(stream->ring, ends, nullptr); },
        [&] { WriteChunks(stream->ring, ends, nullptr); }, [&] { TranslateChunks(stream->ring, 1, table); });
}
