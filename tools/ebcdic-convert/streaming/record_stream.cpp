#include "streaming/record_stream.h"

#include <memory>

#include "streaming/progress.h"
#include "records/record_framer.h"

namespace {

constexpr std::size_t kFramingStage = 1;  // of the input ring
constexpr std::size_t kFillingStage = 0;  // of the output ring

struct Rings {
    StopState state;
    ChunkRing input{state, 2};
    ChunkRing output{state, 2};
};

// Thrown by the sink when the stream has stopped while the framer waits
// for an output chunk: it unwinds the framer, whose output is of no use.
struct Stopped {};

// Lends the output ring's chunks to the framer and passes each one it gives
// back on to the writer.
class RingSink final : public OutputSink {
public:
    explicit RingSink(ChunkRing& ring) : ring_(ring) {}

    std::span<unsigned char> Take() override {
        lent_ = ring_.Next(kFillingStage);
        if (lent_ == nullptr) throw Stopped{};
        return {lent_->bytes, kChunkBytes};
    }

    void Give(std::size_t size) override {
        lent_->size = static_cast<long>(size);
        ring_.Pass(kFillingStage);
    }

private:
    ChunkRing& ring_;
    Chunk* lent_ = nullptr;
};

// Feeds each input chunk to the framer and frees it, and has what is framed
// written whenever the input has nothing more for now; at the end of the
// input finishes the framer and sends the writer the empty chunk.
void FrameChunks(Rings& stream, Framer& framer) {
    try {
        for (;;) {
            Chunk* chunk = stream.input.Next(kFramingStage);
            if (chunk == nullptr) return;
            if (chunk->size == 0) break;
            const std::span<unsigned char> slice(chunk->bytes, static_cast<std::size_t>(chunk->size));
            const bool fed = framer.Feed(slice, chunk->cr_free);
            // A short read: the input has nothing more for now.
            const bool waiting = chunk->size < static_cast<long>(kChunkBytes);
            stream.input.Pass(kFramingStage);
            CountConverted(framer.converted());
            if (!fed) {
                Stop(stream.state, Failure::MalformedInput, DescribeError(framer.error()));
                framer.Finish();
                return;
            }
            if (waiting) framer.Flush();
        }
        const bool finished = framer.Finish();
        CountConverted(framer.converted());
        if (!finished) {
            Stop(stream.state, Failure::MalformedInput, DescribeError(framer.error()));
            return;
        }
        Chunk* end = stream.output.Next(kFillingStage);
        if (end == nullptr) return;
        end->size = 0;
        stream.output.Pass(kFillingStage);
    } catch (const Stopped&) {
    }
}

}  // namespace

// The text edge reads lines before they are framed (--to-ebcdic), or
// writes the lines framed from records (--to-ascii); the EBCDIC side is
// plain bytes.
StreamOutcome RecordStream(Direction direction, const RecordSettings& settings, const TextEdge& edge, int input,
                           int output) {
    const bool text_in = direction == Direction::ToEbcdic;
    const auto stream = std::make_shared<Rings>();
    RingSink sink(stream->output);
    const std::unique_ptr<Framer> framer = MakeFramer(direction, settings, sink);
    // A framer that takes slices known to hold no CR faster has the reader
    // look for one in each chunk, off the framer's thread.
    const bool mark_cr_free = text_in && framer->UsesCrFree();
    return RunStages(
        stream->state,
        [stream, input, edge, text_in, mark_cr_free] {
            if (text_in) {
                ReadTextChunks(stream->input, input, edge, mark_cr_free);
            } else {
                ReadChunks(stream->input, input, nullptr);
            }
        },
        [&] {
            if (text_in) {
                WriteChunks(stream->output, output, nullptr);
            } else {
                WriteTextChunks(stream->output, output, edge);
            }
        },
        [&] { FrameChunks(*stream, *framer); });
}

