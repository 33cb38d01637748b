#include "streaming/utf8_stream.h"

#include <memory>

#include "streaming/utf8_chunks.h"

namespace {

constexpr std::size_t kConvertStage = 1;

// The encoded text, up to three bytes for each EBCDIC byte, goes to a
// buffer beside each chunk; so does a mixed page's EBCDIC, which can be
// longer than its UTF-8.
struct Utf8ByteStream {
    StopState state;
    ChunkRing ring{state, 3};
    // Left uninitialised, so that only the pages written count in memory.
    std::unique_ptr<unsigned char[]> encoded[kChunks];
    std::size_t encoded_size[kChunks] = {};
};

// Stage 0 of UTF-8 to EBCDIC: whole characters, up to the end chunk, as
// much as the decoded text fits in a chunk.
void ReadWholeCharacters(ChunkRing& ring, const Endpoints& ends, std::size_t room, bool announces_end) {
    WholeCharacterReader reader(ends, room, announces_end);
    EachChunk(ring, 0, [&](Chunk& chunk) { return reader.Fill(ring, chunk); });
}

void DecodeChunks(ChunkRing& ring, const TextEdge& edge) {
    Utf8Decoder decoder(edge);
    EachChunk(ring, kConvertStage, [&](Chunk& chunk) {
        if (!chunk.end) return decoder.Decode(ring, chunk);
        decoder.Finish();
        return true;
    });
}

// The buffer of the n-th chunk, made when first needed.
unsigned char* BufferOf(Utf8ByteStream& stream, std::size_t n) {
    std::unique_ptr<unsigned char[]>& buffer = stream.encoded[n % kChunks];
    if (!buffer) buffer = std::make_unique_for_overwrite<unsigned char[]>(kMostUtf8PerChunk);
    return buffer.get();
}

// A mixed page's EBCDIC goes to the buffer beside each chunk, so that a
// chunk reads as much input as it holds.
void DecodeMixedChunks(Utf8ByteStream& stream, const TextEdge& edge) {
    Utf8Decoder decoder(edge);
    std::size_t n = 0;
    EachChunk(stream.ring, kConvertStage, [&](Chunk& chunk) {
        std::size_t& size = stream.encoded_size[n % kChunks];
        size = 0;
        unsigned char* out = BufferOf(stream, n++);
        if (!chunk.end) return decoder.DecodeMixed(stream.ring, chunk, out, size);
        decoder.Finish();
        return true;
    });
}

// The chunks pass the stages in order, so the n-th chunk of each stage is
// the same one, and its buffer the n-th modulo kChunks. The end chunk ends
// the text: a mixed page's may still refuse, or substitute, an SO left open.
void EncodeChunks(Utf8ByteStream& stream, const TextEdge& edge) {
    Utf8Encoder encoder(edge, true);
    std::size_t n = 0;
    EachChunk(stream.ring, kConvertStage, [&](Chunk& chunk) {
        unsigned char* encoded = BufferOf(stream, n);
        if (!encoder.Encode(stream.ring, chunk, encoded, stream.encoded_size[n % kChunks])) return false;
        if (chunk.end) encoder.Finish();
        ++n;
        return true;
    });
}

void WriteEncodedChunks(Utf8ByteStream& stream, const Endpoints& ends) {
    std::size_t n = 0;
    EachChunk(stream.ring, stream.ring.last_stage(), [&](Chunk&) {
        const std::size_t k = n++ % kChunks;
        return WriteOutput(stream.ring, ends, stream.encoded[k].get(), stream.encoded_size[k]);
    });
}

}  // namespace

StreamOutcome Utf8Stream(const TextEdge& edge, bool to_ebcdic, const Endpoints& ends) {
    const auto stream = std::make_shared<Utf8ByteStream>();
    if (to_ebcdic && IsMixed(edge)) {
        return RunStages(
            stream->state, [stream, ends] { ReadWholeCharacters(stream->ring, ends, kChunkBytes, true); },
            [&] { WriteEncodedChunks(*stream, ends); }, [&] { DecodeMixedChunks(*stream, edge); });
    }
    if (to_ebcdic) {
        return RunStages(
            stream->state, [stream, ends] { ReadWholeCharacters(stream->ring, ends, kChunkBytes, false); },
            [&] { WriteChunks(stream->ring, ends, nullptr); }, [&] { DecodeChunks(stream->ring, edge); });
    }
    // A single-byte page's chunks are read into its form; a mixed page's
    // stay EBCDIC, as pairs are no bytes of a form.
    return RunStages(
        stream->state,
        [stream, ends, edge] { ReadChunks(stream->ring, ends, IsMixed(edge) ? nullptr : &edge.tables.from_ebcdic); },
        [&] { WriteEncodedChunks(*stream, ends); }, [&] { EncodeChunks(*stream, edge); });
}
