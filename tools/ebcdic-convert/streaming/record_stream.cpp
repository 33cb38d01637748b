#include "streaming/record_stream.h"

#include <memory>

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
        lent_->end = false;
        ring_.Pass(kFillingStage);
    }

    // Passes the end chunk to the writer.
    void End() {
        Take();
        lent_->size = 0;
        lent_->end = true;
        ring_.Pass(kFillingStage);
    }

private:
    ChunkRing& ring_;
    Chunk* lent_ = nullptr;
};

// Feeds each input chunk to the framer and frees it, and has what is framed
// written whenever the input has nothing more for now; at the end of the
// input finishes the framer and sends the writer the end chunk.
void FrameChunks(Rings& stream, Framer& framer, RingSink& sink, ProgressCounters& counters) {
    const auto malformed = [&] { Stop(stream.state, Failure::MalformedInput, DescribeError(framer.error())); };
    const auto count = [&] {
        const Converted converted = framer.converted();
        counters.Converted(converted.records, converted.lines);
    };
    try {
        bool ended = false;
        EachChunk(stream.input, kFramingStage, [&](Chunk& chunk) {
            ended = chunk.end;
            if (ended) return true;
            const bool fed = framer.Feed({chunk.bytes, static_cast<std::size_t>(chunk.size)}, chunk.cr_free);
            count();
            if (!fed) {
                malformed();
                framer.Finish();
                return false;
            }
            // A short read: the input has nothing more for now, and what
            // has been framed, written.
            if (chunk.size < static_cast<long>(kChunkBytes)) {
                framer.Flush();
                count();
            }
            return true;
        });
        if (!ended) return;
        const bool finished = framer.Finish();
        count();
        if (!finished) {
            malformed();
            return;
        }
        sink.End();
    } catch (const Stopped&) {
    }
}

}  // namespace

StreamOutcome FramedStream(const std::function<std::unique_ptr<Framer>(OutputSink&)>& make_framer,
                           std::function<void(ChunkRing&, bool)> read, const std::function<void(ChunkRing&)>& write,
                           const Endpoints& ends) {
    const auto stream = std::make_shared<Rings>();
    RingSink sink(stream->output);
    const std::unique_ptr<Framer> framer = make_framer(sink);
    // A framer that takes slices known to hold no CR faster has the reader
    // look for one in each chunk, off the framer's thread.
    const bool mark_cr_free = framer->UsesCrFree();
    return RunStages(
        stream->state, [stream, read = std::move(read), mark_cr_free] { read(stream->input, mark_cr_free); },
        [&] { write(stream->output); }, [&] { FrameChunks(*stream, *framer, sink, *ends.counters); });
}

// The text edge reads lines before they are framed (--to-ebcdic), or
// writes the lines framed from records (--to-ascii); the EBCDIC side is
// plain bytes.
StreamOutcome RecordStream(Direction direction, const RecordSettings& settings, const TextEdge& edge,
                           const Endpoints& ends) {
    RecordSettings framing = settings;
    framing.line_feed = edge.tables.to_ebcdic[static_cast<unsigned char>('\n')];
    framing.lines_in_characters = edge.utf8_page != nullptr && !IsMixed(edge);
    framing.lines_in_ebcdic = IsMixed(edge);
    const auto make_framer = [&](OutputSink& sink) { return MakeFramer(direction, framing, sink); };
    if (direction == Direction::ToEbcdic) {
        return FramedStream(
            make_framer, [ends, edge](ChunkRing& ring, bool mark_cr_free) { ReadTextChunks(ring, ends, edge, mark_cr_free); },
            [&](ChunkRing& ring) { WriteChunks(ring, ends, nullptr); }, ends);
    }
    return FramedStream(
        make_framer, [ends](ChunkRing& ring, bool) { ReadChunks(ring, ends, nullptr); },
        [&](ChunkRing& ring) { WriteTextChunks(ring, ends, edge); }, ends);
}
