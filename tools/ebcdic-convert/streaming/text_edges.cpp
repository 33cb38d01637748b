#include "streaming/text_edges.h"

#include <cstring>
#include <string>
#include <vector>

#include "code_pages/ascii_blocks.h"
#include "files/file_io.h"
#include "streaming/progress.h"
#include "code_pages/utf8.h"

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
        line += CountByte(form, count, kLineFeed);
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

// Fills chunks with the input up to a character boundary: the bytes of a
// character that a read cuts are held back for the next chunk.
class WholeCharacterReader {
public:
    explicit WholeCharacterReader(int input) : input_(input) {}

    // Reads into `chunk` what the input has for now, at least one whole
    // character; its size is 0 once the input has ended. False when the
    // read failed and the stream is stopped.
    bool Fill(ChunkRing& ring, Chunk& chunk) {
        for (;;) {
            std::memcpy(chunk.bytes, held_, held_size_);
            std::string reason;
            const long got = ReadSome(input_, chunk.bytes + held_size_, kChunkBytes - held_size_, reason);
            if (got < 0) {
                Stop(ring.state(), Failure::Read, reason);
                return false;
            }
            CountBytesRead(static_cast<std::uint64_t>(got));
            std::size_t size = held_size_ + static_cast<std::size_t>(got);
            // At the end a cut character is left to the decoder to refuse.
            held_size_ = got == 0 ? 0 : IncompleteTail(chunk.bytes, size);
            size -= held_size_;
            std::memcpy(held_, chunk.bytes + size, held_size_);
            chunk.size = static_cast<long>(size);
            if (size > 0 || got == 0) return true;
        }
    }

private:
    const int input_;
    unsigned char held_[4] = {};
    std::size_t held_size_ = 0;
};

// Decodes chunks of whole UTF-8 characters into EBCDIC, one byte per
// character, counting lines for the message on a refusal.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const TextEdge& edge)
        : edge_(edge), substitute_(edge.tables.from_ebcdic[kEbcdicSubstitute]), form_(kChunkBytes) {}

    // Converts the chunk in place; false when it held something refused,
    // and the stream is stopped.
    bool Decode(ChunkRing& ring, Chunk& chunk) {
        const auto size = static_cast<std::size_t>(chunk.size);
        const Decoded decoded =
            DecodeUtf8(*edge_.utf8_page, chunk.bytes, size, form_.data(), edge_.substitute, substitute_);
        if (decoded.refused) {
            position_.Pass(form_.data(), decoded.written, 0);
            Stop(ring.state(), Failure::MalformedInput,
                 position_.Describe(decoded.refusal.offset) + ": " + decoded.refusal.what);
            return false;
        }
        position_.Pass(form_.data(), decoded.written, size);
        substituted_ += decoded.substituted;
        TranslateBytes(edge_.tables.to_ebcdic, form_.data(), chunk.bytes, static_cast<std::int32_t>(decoded.written));
        chunk.size = static_cast<long>(decoded.written);
        return true;
    }

    // Reports the count of substitutes, at the end of the input.
    void Finish() const { *edge_.substituted = substituted_; }

private:
    const TextEdge& edge_;
    const unsigned char substitute_;
    std::vector<unsigned char> form_;
    TextPosition position_;
    std::uint64_t substituted_ = 0;
};

// Stage 0 reading and decoding UTF-8, up to the empty chunk.
void ReadUtf8Chunks(ChunkRing& ring, int input, const TextEdge& edge, bool mark_cr_free) {
    WholeCharacterReader reader(input);
    Utf8Decoder decoder(edge);
    for (;;) {
        Chunk* chunk = ring.Next(0);
        if (chunk == nullptr || !reader.Fill(ring, *chunk)) return;
        const bool last = chunk->size == 0;
        if (last) {
            decoder.Finish();
        } else if (!decoder.Decode(ring, *chunk)) {
            return;
        }
        MarkCrFree(*chunk, mark_cr_free);
        ring.Pass(0);
        if (last) return;
    }
}

void WriteUtf8Chunks(ChunkRing& ring, int output, const TextEdge& edge) {
    const std::size_t stage = ring.last_stage();
    const auto encoded = std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes * kMostUtf8PerByte);
    for (;;) {
        Chunk* chunk = ring.Next(stage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        if (!last) {
            const auto size = static_cast<std::int32_t>(chunk->size);
            TranslateBytes(edge.tables.from_ebcdic, chunk->bytes, chunk->bytes, size);
            const std::size_t bytes =
                EncodeUtf8(*edge.utf8_page, chunk->bytes, static_cast<std::size_t>(size), encoded.get());
            std::string reason;
            bool broken_pipe = false;
            if (!WriteAll(output, encoded.get(), bytes, reason, broken_pipe)) {
                Stop(ring.state(), Failure::Write, reason, broken_pipe);
                return;
            }
            CountBytesWritten(bytes);
        }
        ring.Pass(stage);
        if (last) return;
    }
}

// Byte mode with UTF-8: reading, converting and writing each in a thread
// of their own, as in the byte translation. The encoded text, up to three
// bytes for each EBCDIC byte, goes to a buffer beside each chunk.
struct Utf8ByteStream {
    StopState state;
    ChunkRing ring{state, 3};
    // Left uninitialised, so that only the pages written count in memory.
    std::unique_ptr<unsigned char[]> encoded[kChunks];
    std::size_t encoded_size[kChunks] = {};
};

constexpr std::size_t kConvertStage = 1;

// Stage 0 of UTF-8 to EBCDIC: whole characters, up to the empty chunk.
void ReadWholeCharacters(ChunkRing& ring, int input) {
    WholeCharacterReader reader(input);
    for (;;) {
        Chunk* chunk = ring.Next(0);
        if (chunk == nullptr || !reader.Fill(ring, *chunk)) return;
        const bool last = chunk->size == 0;
        ring.Pass(0);
        if (last) return;
    }
}

void DecodeChunks(ChunkRing& ring, const TextEdge& edge) {
    Utf8Decoder decoder(edge);
    for (;;) {
        Chunk* chunk = ring.Next(kConvertStage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        if (last) {
            decoder.Finish();
        } else if (!decoder.Decode(ring, *chunk)) {
            return;
        }
        ring.Pass(kConvertStage);
        if (last) return;
    }
}

// The chunks pass the stages in order, so the n-th chunk of each stage is
// the same one, and its buffer the n-th modulo kChunks.
void EncodeChunks(Utf8ByteStream& stream, const CodePage& page) {
    for (std::size_t n = 0;; ++n) {
        Chunk* chunk = stream.ring.Next(kConvertStage);
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        std::unique_ptr<unsigned char[]>& encoded = stream.encoded[n % kChunks];
        if (!encoded) encoded = std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes * kMostUtf8PerByte);
        stream.encoded_size[n % kChunks] =
            EncodeUtf8(page, chunk->bytes, static_cast<std::size_t>(chunk->size), encoded.get());
        stream.ring.Pass(kConvertStage);
        if (last) return;
    }
}

void WriteEncodedChunks(Utf8ByteStream& stream, int output) {
    ChunkRing& ring = stream.ring;
    for (std::size_t n = 0;; ++n) {
        Chunk* chunk = ring.Next(ring.last_stage());
        if (chunk == nullptr) return;
        const bool last = chunk->size == 0;
        std::string reason;
        bool broken_pipe = false;
        if (!last && !WriteAll(output, stream.encoded[n % kChunks].get(), stream.encoded_size[n % kChunks],
                               reason, broken_pipe)) {
            Stop(ring.state(), Failure::Write, reason, broken_pipe);
            return;
        }
        if (!last) CountBytesWritten(stream.encoded_size[n % kChunks]);
        ring.Pass(ring.last_stage());
        if (last) return;
    }
}

}  // namespace

TextEdge EdgeFor(const Conversion& conversion) {
    TextEdge edge;
    edge.tables = TablesFor(conversion.page, conversion.swap_lf_nl);
    if (conversion.encoding == Encoding::Utf8) edge.utf8_page = conversion.page;
    edge.substitute = conversion.substitute;
    return edge;
}

void ReadTextChunks(ChunkRing& ring, int input, const TextEdge& edge, bool mark_cr_free) {
    if (edge.utf8_page != nullptr) {
        ReadUtf8Chunks(ring, input, edge, mark_cr_free);
    } else {
        ReadChunks(ring, input, &edge.tables.to_ebcdic, mark_cr_free);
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
            stream->state, [stream, input] { ReadWholeCharacters(stream->ring, input); },
            [&] { WriteChunks(stream->ring, output, nullptr); }, [&] { DecodeChunks(stream->ring, edge); });
    }
    return RunStages(
        stream->state,
        [stream, input, edge] { ReadChunks(stream->ring, input, &edge.tables.from_ebcdic); },
        [&] { WriteEncodedChunks(*stream, output); }, [&] { EncodeChunks(*stream, *edge.utf8_page); });
}
