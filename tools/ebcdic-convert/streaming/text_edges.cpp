/*
 * Joins the text side of a stream to its EBCDIC chunks, in the first stage when reading and the
 * last when writing. A null utf8_page selects plain table translation, done as part of reading or
 * writing the chunk; otherwise a decoder or encoder lives as long as the stage and carries its
 * position and shift state from chunk to chunk.
 */
#include "streaming/text_edges.h"

#include <memory>

#include "streaming/utf8_chunks.h"

namespace {

// Stage 0 reading and decoding UTF-8, up to the end chunk.
void ReadUtf8Chunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge, bool mark_cr_free) {
    // A mixed page needs a smaller read, so that the decoded text fits back into the chunk, and an
    // announced end, so that the decoder can close the text before the end chunk.
    WholeCharacterReader reader(ends, Utf8ChunkRoom(edge), IsMixed(edge));
    Utf8Decoder decoder(edge);
    EachChunk(ring, 0, [&](Chunk& chunk) {
        if (!reader.Fill(ring, chunk)) return false;
        if (chunk.end) {
            decoder.Finish();
        } else if (!decoder.Decode(ring, chunk)) {
            return false;
        }
        // Runs after decoding, as the next stage sees the EBCDIC bytes and not the UTF-8.
        MarkCrFree(chunk, mark_cr_free);
        return true;
    });
}

void WriteUtf8Chunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge) {
    const auto encoded = std::make_unique_for_overwrite<unsigned char[]>(kMostUtf8PerChunk);
    Utf8Encoder encoder(edge, false);
    const bool mixed = IsMixed(edge);
    EachChunk(ring, ring.last_stage(), [&](Chunk& chunk) {
        // A single-byte page's encoder expects the page's 8-bit form; a mixed page's takes the
        // EBCDIC with its shifts.
        if (!mixed) {
            TranslateBytes(edge.tables.from_ebcdic, chunk.bytes, chunk.bytes, static_cast<std::int32_t>(chunk.size));
        }
        std::size_t size = 0;
        // The end chunk is encoded too, since ending mixed text can still write bytes or be
        // refused.
        if (!encoder.Encode(ring, chunk, encoded.get(), size)) return false;
        if (chunk.end) encoder.Finish();
        return WriteOutput(ring, ends, encoded.get(), size);
    });
}

}  // namespace

TextEdge EdgeFor(const Conversion& conversion) {
    TextEdge edge;
    edge.tables = TablesFor(conversion.page, conversion.swap_lf_nl);
    if (conversion.encoding == Encoding::Utf8) edge.utf8_page = conversion.page;
    edge.substitute = conversion.substitute;
    edge.fallback = conversion.fallback;
    return edge;
}

bool IsMixed(const TextEdge& edge) { return edge.utf8_page != nullptr && edge.utf8_page->double_byte != nullptr; }

void ReadTextChunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge, bool mark_cr_free) {
    if (edge.utf8_page != nullptr) {
        ReadUtf8Chunks(ring, ends, edge, mark_cr_free);
    } else {
        ReadChunks(ring, ends, &edge.tables.to_ebcdic, mark_cr_free);
    }
}

void WriteTextChunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge) {
    if (edge.utf8_page != nullptr) {
        WriteUtf8Chunks(ring, ends, edge);
    } else {
        WriteChunks(ring, ends, &edge.tables.from_ebcdic);
    }
}
