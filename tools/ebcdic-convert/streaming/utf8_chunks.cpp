/*
 * Carries UTF-8 across chunk borders in both directions. The reader fills chunks with whole
 * characters, the decoder turns them into EBCDIC in place, and the encoder writes EBCDIC chunks as
 * UTF-8 into a separate buffer. Decoder and encoder each keep a TextPosition, moved on after a
 * chunk succeeds, or up to the fault when one is refused, so that the message can name the place.
 * Chunks must therefore pass through one object in order.
 */
#include "streaming/utf8_chunks.h"

#include <cstdio>
#include <cstring>

#include "code_pages/ascii_blocks.h"
#include "code_pages/utf8.h"

namespace {

constexpr unsigned char kLineFeed = 0x0A;

}  // namespace

// Counts the line feeds, then looks back for the last one: after "ab", a line feed and "cde" the
// column is 3, whatever it was before. Without a line feed the column grows by count.
void TextPosition::Pass(const unsigned char* form, std::size_t count, std::size_t bytes) {
    const unsigned char* end = form + count;
    line += CountByte(form, count, kLineFeed);
    const unsigned char* last = end;
    while (last != form && last[-1] != kLineFeed) --last;
    column = last == form ? column + count : static_cast<std::uint64_t>(end - last);
    byte += bytes;
}

void TextPosition::PassUtf8(const unsigned char* text, std::size_t size, std::size_t bytes) {
    const unsigned char* end = text + size;
    line += CountByte(text, size, kLineFeed);
    const unsigned char* last = end;
    while (last != text && last[-1] != kLineFeed) --last;
    std::uint64_t characters = 0;
    // Continuation bytes, 10xxxxxx, are not counted, so a character of three bytes moves the
    // column by one.
    for (const unsigned char* at = last; at != end; ++at) characters += (*at & 0xC0) != 0x80;
    column = last == text ? column + characters : characters;
    byte += bytes;
}

std::string TextPosition::Describe(std::uint64_t offset) const { return DescribeAt(byte + offset, true); }

std::string TextPosition::DescribeAt(std::uint64_t at, bool with_byte) const {
    // column holds the characters already passed, so the one at fault is the next.
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
           (with_byte ? ", byte " + std::to_string(at) : std::string());
}

std::size_t Utf8ChunkRoom(const TextEdge& edge) {
    // Sets kMostMixedEnd bytes aside and allows three bytes of output for each byte of input.
    return IsMixed(edge) ? (kChunkBytes - kMostMixedEnd) / 3 : kChunkBytes;
}

bool WholeCharacterReader::Fill(ChunkRing& ring, Chunk& chunk) {
    for (;;) {
        if (ended_) {
            chunk.size = 0;
            // With announces_end the first call after the end gives an empty chunk that is not the
            // end chunk, and the next call gives the end chunk; without it the end chunk comes at
            // once.
            chunk.end = !announces_end_ || announced_;
            announced_ = true;
            return true;
        }
        std::memcpy(chunk.bytes, held_, held_size_);
        const long got = ReadInput(ring, ends_, chunk.bytes + held_size_, room_ - held_size_);
        if (got < 0) return false;
        std::size_t size = held_size_ + static_cast<std::size_t>(got);
        // At the end a cut character is left to the decoder to refuse.
        ended_ = got == 0;
        // If a read ends in E2 82, the first two bytes of a three-byte character, both are held
        // and open the next chunk, where the third follows them.
        held_size_ = ended_ ? 0 : IncompleteTail(chunk.bytes, size);
        size -= held_size_;
        std::memcpy(held_, chunk.bytes + size, held_size_);
        chunk.size = static_cast<long>(size);
        chunk.end = false;
        // When all that was read is part of one character, reads again: a mixed page's decoder
        // would take an empty chunk for the end of the text.
        if (size > 0) return true;
    }
}

// DecodeUtf8 writes the page's 8-bit form, so the EBCDIC substitute is kept in that form and
// becomes EBCDIC again in the translation after it. The edge is held by reference and must outlive
// the decoder.
Utf8Decoder::Utf8Decoder(const TextEdge& edge)
    : edge_(edge), substitute_(edge.tables.from_ebcdic[kEbcdicSubstitute]), out_(kChunkBytes) {}

bool Utf8Decoder::Decode(ChunkRing& ring, Chunk& chunk) {
    if (IsMixed(edge_)) {
        std::size_t written = 0;
        if (!DecodeMixed(ring, chunk, out_.data(), written)) return false;
        std::memcpy(chunk.bytes, out_.data(), written);
        chunk.size = static_cast<long>(written);
        return true;
    }
    const auto size = static_cast<std::size_t>(chunk.size);
    const Decoded decoded = DecodeUtf8(*edge_.utf8_page, chunk.bytes, size, out_.data(), edge_.substitute,
                                       substitute_, edge_.fallback);
    if (decoded.refused) {
        // Moves line and column up to the refused character but adds no bytes, because Describe
        // adds the offset within the chunk to the byte count at its start.
        position_.Pass(out_.data(), decoded.written, 0);
        Stop(ring.state(), Failure::MalformedInput,
             position_.Describe(decoded.refusal.offset) + ": " + decoded.refusal.what);
        return false;
    }
    position_.Pass(out_.data(), decoded.written, size);
    substituted_ += decoded.substituted;
    TranslateBytes(edge_.tables.to_ebcdic, out_.data(), chunk.bytes, static_cast<std::int32_t>(decoded.written));
    chunk.size = static_cast<long>(decoded.written);
    return true;
}

bool Utf8Decoder::DecodeMixed(ChunkRing& ring, const Chunk& chunk, unsigned char* out, std::size_t& written) {
    const CodePage& page = *edge_.utf8_page;
    const auto size = static_cast<std::size_t>(chunk.size);
    if (size == 0) {
        written = EndUtf8Mixed(page, edge_.tables, writing_, out);
        return true;
    }
    const Decoded decoded = DecodeUtf8Mixed(page, edge_.tables, writing_, chunk.bytes, size, out,
                                            edge_.substitute, edge_.fallback);
    if (decoded.refused) {
        // Mixed output holds shifts and double-byte characters, so the position is counted from
        // the UTF-8 input instead.
        position_.PassUtf8(chunk.bytes, decoded.read, 0);
        Stop(ring.state(), Failure::MalformedInput,
             position_.Describe(decoded.read) + ": " + decoded.refusal.what);
        return false;
    }
    position_.PassUtf8(chunk.bytes, size, size);
    substituted_ += decoded.substituted;
    written = decoded.written;
    return true;
}

namespace {

bool HasByteWithoutCharacter(const CodePage& page) {
    for (const char32_t character : page.characters) {
        if (character == kNoCharacter) return true;
    }
    return false;
}

}  // namespace

// The edge must have a utf8_page, which is read here, and must outlive the encoder.
Utf8Encoder::Utf8Encoder(const TextEdge& edge, bool input_offsets)
    : edge_(edge), input_offsets_(input_offsets), can_refuse_(HasByteWithoutCharacter(*edge.utf8_page)) {}

bool Utf8Encoder::Refuse(ChunkRing& ring, std::uint64_t at, const std::string& what) {
    Stop(ring.state(), Failure::MalformedInput, position_.DescribeAt(at, input_offsets_) + ": " + what);
    return false;
}

bool Utf8Encoder::Encode(ChunkRing& ring, const Chunk& chunk, unsigned char* out, std::size_t& written) {
    const CodePage& page = *edge_.utf8_page;
    const auto size = static_cast<std::size_t>(chunk.size);
    if (IsMixed(edge_)) {
        const MixedEncoded encoded =
            chunk.end ? EndEncodeUtf8Mixed(page, reading_, out, edge_.substitute)
                      : EncodeUtf8Mixed(page, edge_.tables, reading_, chunk.bytes, size, out, edge_.substitute);
        written = encoded.written;
        substituted_ += encoded.substituted;
        if (encoded.refused) {
            // Line and column come from the UTF-8 written before the fault; encoded.fault goes to
            // Refuse as it is, without the byte count added.
            position_.PassUtf8(out, encoded.written, 0);
            return Refuse(ring, encoded.fault, encoded.what);
        }
        position_.PassUtf8(out, encoded.written, size);
        return true;
    }
    const Encoded encoded = EncodeUtf8(page, chunk.bytes, size, out, edge_.substitute);
    written = encoded.written;
    substituted_ += encoded.substituted;
    if (encoded.refused) {
        position_.Pass(chunk.bytes, encoded.read, 0);
        char what[80];
        // The chunk is in the page's 8-bit form here, so the byte is translated back for the
        // message to show its EBCDIC value.
        std::snprintf(what, sizeof what, "EBCDIC 0x%02X has no character in code page %s",
                      edge_.tables.to_ebcdic[chunk.bytes[encoded.read]], page.name);
        return Refuse(ring, position_.byte + encoded.read, what);
    }
    // Only where a refusal can come is it worth a pass over each chunk.
    if (can_refuse_) position_.Pass(chunk.bytes, size, size);
    return true;
}
