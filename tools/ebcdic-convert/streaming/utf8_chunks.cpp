#include "streaming/utf8_chunks.h"

#include <cstring>

#include "code_pages/ascii_blocks.h"
#include "code_pages/utf8.h"

namespace {

constexpr unsigned char kLineFeed = 0x0A;

}  // namespace

void TextPosition::Pass(const unsigned char* form, std::size_t count, std::size_t bytes) {
    const unsigned char* end = form + count;
    line += CountByte(form, count, kLineFeed);
    const unsigned char* last = end;
    while (last != form && last[-1] != kLineFeed) --last;
    column = last == form ? column + count : static_cast<std::uint64_t>(end - last);
    byte += bytes;
}

std::string TextPosition::Describe(std::uint64_t offset) const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ", byte " +
           std::to_string(byte + offset);
}

bool WholeCharacterReader::Fill(ChunkRing& ring, Chunk& chunk) {
    for (;;) {
        std::memcpy(chunk.bytes, held_, held_size_);
        const long got = ReadInput(ring, ends_, chunk.bytes + held_size_, kChunkBytes - held_size_);
        if (got < 0) return false;
        std::size_t size = held_size_ + static_cast<std::size_t>(got);
        // At the end a cut character is left to the decoder to refuse.
        held_size_ = got == 0 ? 0 : IncompleteTail(chunk.bytes, size);
        size -= held_size_;
        std::memcpy(held_, chunk.bytes + size, held_size_);
        chunk.size = static_cast<long>(size);
        chunk.end = got == 0 && size == 0;
        if (size > 0 || got == 0) return true;
    }
}

Utf8Decoder::Utf8Decoder(const TextEdge& edge)
    : edge_(edge), substitute_(edge.tables.from_ebcdic[kEbcdicSubstitute]), form_(kChunkBytes) {}

bool Utf8Decoder::Decode(ChunkRing& ring, Chunk& chunk) {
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
