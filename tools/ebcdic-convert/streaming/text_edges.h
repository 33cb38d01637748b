// The text side of a stream: the stage that reads ASCII, Latin-1 or UTF-8
// into EBCDIC chunks, and the stage that writes EBCDIC chunks out as text.
// Bytes go through a table; UTF-8 is decoded to a single-byte page's 8-bit
// form, one byte per character, then translated, or to a mixed page's
// EBCDIC with its shifts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "code_pages/byte_tables.h"
#include "code_pages/conversion.h"
#include "streaming/chunk_pipeline.h"

struct TextEdge {
    ByteTables tables;                    // held by value: a reader left running keeps its own
    const CodePage* utf8_page = nullptr;  // the text side is UTF-8 in this page; null: bytes
    bool substitute = false;
    bool fallback = false;  // ICU's fallbacks from Unicode convert too
    // Characters substituted, once the reader (or the writer) has ended.
    std::shared_ptr<std::atomic<std::uint64_t>> substituted = std::make_shared<std::atomic<std::uint64_t>>(0);
};

TextEdge EdgeFor(const Conversion& conversion);

// Whether the text side is UTF-8 in a mixed single- and double-byte page.
bool IsMixed(const TextEdge& edge);

// Stage 0: reads the input to its end into EBCDIC chunks. Invalid UTF-8 or
// a character the page lacks stops the stream with Failure::MalformedInput,
// "line L, column C, byte B: what", unless the edge substitutes. The
// chunks, in EBCDIC, are marked cr_free as ReadChunks does.
void ReadTextChunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge, bool mark_cr_free = false);

// The last stage: writes each EBCDIC chunk, lines framed from records, to
// the output as text. A byte without a character, or a fault of mixed
// text, stops the stream with "line L, column C: what", unless the edge
// substitutes.
void WriteTextChunks(ChunkRing& ring, const Endpoints& ends, const TextEdge& edge);
