// UTF-8 on the text side of a stream, a chunk at a time: reading whole
// characters into chunks, decoding them into EBCDIC in the page, and
// encoding EBCDIC chunks as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code_pages/mixed_text.h"
#include "streaming/chunk_pipeline.h"
#include "streaming/text_edges.h"

// Where a decoder or encoder stands in the text, for the message on a
// refusal.
struct TextPosition {
    std::uint64_t byte = 0;    // input bytes before the buffer
    std::uint64_t line = 1;
    std::uint64_t column = 0;  // characters of the line before the buffer

    // Moves past `count` characters of a page's form, one byte each, which
    // took `bytes` bytes of input.
    void Pass(const unsigned char* form, std::size_t count, std::size_t bytes);

    // Moves past `size` bytes of UTF-8, which took `bytes` bytes of input.
    void PassUtf8(const unsigned char* text, std::size_t size, std::size_t bytes);

    // "line L, column C, byte B" for the character `offset` bytes on.
    std::string Describe(std::uint64_t offset) const;

    // "line L, column C, byte B" at input byte `at`, or "line L, column C"
    // when the input's bytes are not those of the lines (records).
    std::string DescribeAt(std::uint64_t at, bool with_byte) const;
};

// The most input a chunk takes for the decoder's output to fit in one.
std::size_t Utf8ChunkRoom(const TextEdge& edge);

// Fills chunks with the input up to a character boundary: the bytes of a
// character that a read cuts are held back for the next chunk.
class WholeCharacterReader {
public:
    // Reads at most `room` bytes into a chunk. With `announces_end`, the
    // input's end is first passed as a chunk of no bytes, not the end
    // chunk, so that a decoder can end its text (Utf8Decoder::Decode).
    WholeCharacterReader(const Endpoints& ends, std::size_t room, bool announces_end)
        : ends_(ends), room_(room), announces_end_(announces_end) {}

    // Reads into `chunk` what the input has for now, at least one whole
    // character, or marks it the end chunk once the input has ended. False
    // when the read failed and the stream is stopped.
    bool Fill(ChunkRing& ring, Chunk& chunk);

private:
    const Endpoints ends_;
    const std::size_t room_;
    const bool announces_end_;
    unsigned char held_[4] = {};
    std::size_t held_size_ = 0;
    bool ended_ = false;      // the input has ended: no read again
    bool announced_ = false;  // the chunk of no bytes has been passed
};

// Decodes chunks of whole UTF-8 characters into EBCDIC, counting lines for
// the message on a refusal.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const TextEdge& edge);

    // Converts the chunk in place; false when it held something refused,
    // and the stream is stopped. Characters that are dropped can leave a
    // chunk empty. In a mixed page a chunk of no bytes ends the text: it
    // receives the SI that closes it.
    bool Decode(ChunkRing& ring, Chunk& chunk);

    // A mixed page's chunk into `out`, room for MostMixedBytes(kChunkBytes),
    // and its size into `written`; otherwise as Decode.
    bool DecodeMixed(ChunkRing& ring, const Chunk& chunk, unsigned char* out, std::size_t& written);

    // Reports the count of substitutes, at the end of the input.
    void Finish() const { *edge_.substituted = substituted_; }

private:

    const TextEdge& edge_;
    const unsigned char substitute_;
    std::vector<unsigned char> out_;
    TextPosition position_;
    MixedWriting writing_;
    std::uint64_t substituted_ = 0;
};

// The most UTF-8 bytes Utf8Encoder writes for one chunk.
// That is also room for the mixed EBCDIC of a chunk of UTF-8.
inline constexpr std::size_t kMostUtf8PerChunk = MostUtf8ForMixed(kChunkBytes);
static_assert(kMostUtf8PerChunk >= MostMixedBytes(kChunkBytes));

// Encodes EBCDIC chunks as UTF-8: a single-byte page's chunks already in
// its form (translated as they were read), a mixed page's as they are.
// Bytes without a character, and faults of mixed text, are refused with
// their place, or substituted.
class Utf8Encoder {
public:
    // `input_offsets`: the chunks are the input as it was read, so that
    // a refusal can name its byte; not so for records framed into lines.
    Utf8Encoder(const TextEdge& edge, bool input_offsets);

    // Encodes the chunk at `out` (room for kMostUtf8PerChunk) and returns
    // the bytes written; the end chunk ends the text. Returns false, having
    // stopped the stream, when something is refused.
    bool Encode(ChunkRing& ring, const Chunk& chunk, unsigned char* out, std::size_t& written);

    // Reports the count of substitutes, at the end.
    void Finish() const { *edge_.substituted = substituted_; }

private:
    bool Refuse(ChunkRing& ring, std::uint64_t at, const std::string& what);

    const TextEdge& edge_;
    const bool input_offsets_;
    const bool can_refuse_;  // some byte of the page has no character: positions are counted
    TextPosition position_;
    MixedReading reading_;
    std::uint64_t substituted_ = 0;
};
