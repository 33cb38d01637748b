#include "text_edges.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "file_io.h"
#include "utf8.h"

namespace {

constexpr unsigned char kLineFeed = 0x0A;

// Where the reader stands in the input, for the message on a refusal.
struct TextPosition {
    std::uint64_t byte = 0;    // input bytes decoded before the buffer
    std::uint64_t line = 1;
    std::uint64_t column = 0;  // characters of the line before the buffer

    // Moves past `count` decoded characters of the page's form.
    void Pass(const unsigned char* form, std::size_t count, std::size_t bytes) {
        const unsigned char* end = form + count;
        line += static_cast<std::uint64_t>(std::count(form, end, kLineFeed));
        const unsigned char* last = end;
        while (last != form && last[-1] != kLineFeed) --last;
        column = last == form ? column + count : static_cast<std::uint64_t>(end - last);
        byte += bytes;
    }

    std::string Describe(std::uint64_t offset) const {
        return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ", byte " +
               std::to_string(byte + offset);
    }
};

// Reads and decodes UTF-8 into the chunks, holding back the bytes of a
// character that a read cuts for the next one.
void ReadUtf8Chunks(ChunkRing& ring, int input, const TextEdge& edge) {
    const CodePage& page = *edge.utf8_page;
    const unsigned char substitute = edge.tables.from_ebcdic[kEbcdicSubstitute];
    unsigned char held[4];
    std::size_t held_size = 0;
    TextPosition position;
    std::uint64_t substituted = 0;
    bool ended = false;
    for (;;) {
        Chunk* chunk = ring.Next(0);
        if (chunk == nullptr) return;
        std::size_t written = 0;
        // A read that brings only part of a character fills nothing: read on.
        while (!ended && written == 0) {
            std::memcpy(chunk->bytes, held, held_size);
            std::string reason;
            const long got = ReadSome(input, chunk->bytes + held_size, kChunkBytes - held_size, reason);
            if (got < 0) {
                Stop(ring.state(), Failure::Read, reason);
                return;
            }
            ended = got == 0;
            std::size_t size = held_size + static_cast<std::size_t>(got);
            held_size = ended ? 0 : IncompleteTail(chunk->bytes, size);
            size -= held_size;
            std::memcpy(held, chunk->bytes + size, held_size);
            const Decoded decoded = DecodeUtf8(page, chunk->bytes, size, chunk->bytes, edge.substitute, substitute);
            if (decoded.refused) {
                position.Pass(chunk->bytes, decoded.written, 0);
                Stop(ring.state(), Failure::MalformedInput,
                     position.Describe(decoded.refusal.offset) + ": " + decoded.refusal.what);
                return;
            }
            position.Pass(chunk->bytes, decoded.written, size);
            substituted += decoded.substituted;
            TranslateBytes(edge.tables.to_ebcdic, chunk->bytes, chunk->bytes,
                           static_cast<std::int32_t>(decoded.written));
            written = decoded.written;
        }
        // Once the input has ended, an empty chunk ends the stream.
        chunk->size = static_cast<long>(written);
        if (written == 0) *edge.substituted = substituted;
        ring.Pass(0);
        if (written == 0) return;
    }
}

void WriteUtf8Chunks(ChunkRing& ring, int output, const TextEdge& edge) {
    const std::size_t stage = ring.last_stage();
    std::vector<unsigned char> encoded(kChunkBytes * kMostUtf8PerByte);
    for (;;) {
        Chunk* chunk = ring.Next(stage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        if (!last) {
            const auto size = static_cast<std::int32_t>(chunk->size);
            TranslateBytes(edge.tables.from_ebcdic, chunk->bytes, chunk->bytes, size);
            const std::size_t bytes =
                EncodeUtf8(*edge.utf8_page, chunk->bytes, static_cast<std::size_t>(size), encoded.data());
            std::string reason;
            bool broken_pipe = false;
            if (!WriteAll(output, encoded.data(), bytes, reason, broken_pipe)) {
                Stop(ring.state(), Failure::Write, reason, broken_pipe);
                return;
            }
        }
        ring.Pass(stage);
        if (last) return;
    }
}

struct Utf8ByteStream {
    StopState state;
    ChunkRing ring{state, 2};
};

}  // namespace

TextEdge EdgeFor(const Conversion& conversion) {
    TextEdge edge;
    edge.tables = TablesFor(conversion.page, conversion.swap_lf_nl);
    if (conversion.encoding == Encoding::Utf8) edge.utf8_page = conversion.page;
    edge.substitute = conversion.substitute;
    return edge;
}

void ReadTextChunks(ChunkRing& ring, int input, const TextEdge& edge) {
    if (edge.utf8_page != nullptr) {
        ReadUtf8Chunks(ring, input, edge);
    } else {
        ReadChunks(ring, input, &edge.tables.to_ebcdic);
    }
}

void WriteTextChunks(ChunkRing& ring, int output, const TextEdge& edge) {
    if (edge.utf8_page != nullptr) {
        WriteUtf8Chunks(ring, output, edge);
    } else {
        WriteChunks(ring, output, &edge.tables.from_ebcdic);
    }
}

StreamOutcome Utf8Stream(const TextEdge& edge, bool to_ebcdic, int input, int output) {
    const auto stream = std::make_shared<Utf8ByteStream>();
    if (to_ebcdic) {
        return RunStages(
            stream->state, [stream, input, edge] { ReadTextChunks(stream->ring, input, edge); },
            [&] { WriteChunks(stream->ring, output, nullptr); }, [] {});
    }
    return RunStages(
        stream->state, [stream, input] { ReadChunks(stream->ring, input, nullptr); },
        [&] { WriteTextChunks(stream->ring, output, edge); }, [] {});
}
