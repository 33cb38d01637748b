// UTF-8 on the text side of a stream, a chunk at a time: reading whole
// characters into chunks, and decoding them into EBCDIC in the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "streaming/chunk_pipeline.h"
#include "streaming/text_edges.h"

// Where the decoder stands in the input, for the message on a refusal.
struct TextPosition {
    std::uint64_t byte = 0;    // input bytes decoded before the buffer
    std::uint64_t line = 1;
    std::uint64_t column = 0;  // characters of the line before the buffer

    // Moves past `count` decoded characters of the page's form, which
    // took `bytes` bytes of input.
    void Pass(const unsigned char* form, std::size_t count, std::size_t bytes);

    // "line L, column C, byte B" for the character `offset` bytes on.
    std::string Describe(std::uint64_t offset) const;
};

// Fills chunks with the input up to a character boundary: the bytes of a
// character that a read cuts are held back for the next chunk.
class WholeCharacterReader {
public:
    explicit WholeCharacterReader(const Endpoints& ends) : ends_(ends) {}

    // Reads into `chunk` what the input has for now, at least one whole
    // character, or marks it the end chunk once the input has ended. False
    // when the read failed and the stream is stopped.
    bool Fill(ChunkRing& ring, Chunk& chunk);

private:
    const Endpoints ends_;
    unsigned char held_[4] = {};
    std::size_t held_size_ = 0;
};

// Decodes chunks of whole UTF-8 characters into EBCDIC, one byte per
// character, counting lines for the message on a refusal.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const TextEdge& edge);

    // Converts the chunk in place; false when it held something refused,
    // and the stream is stopped. Characters that are dropped can leave a
    // chunk empty.
    bool Decode(ChunkRing& ring, Chunk& chunk);

    // Reports the count of substitutes, at the end of the input.
    void Finish() const { *edge_.substituted = substituted_; }

private:
    const TextEdge& edge_;
    const unsigned char substitute_;
    std::vector<unsigned char> form_;
    TextPosition position_;
    std::uint64_t substituted_ = 0;
};
