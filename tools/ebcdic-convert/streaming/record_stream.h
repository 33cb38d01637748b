// Converts a whole stream between EBCDIC records and ASCII lines.
#pragma once

#include <functional>
#include <memory>

#include "common/direction.h"
#include "records/record_framer.h"
#include "records/record_settings.h"
#include "streaming/chunk_pipeline.h"
#include "streaming/text_edges.h"

// --to-ascii --records: each EBCDIC record read from the input becomes a
// line of text on the output; --to-ebcdic --records: each line of text
// becomes an EBCDIC record. The text side is `edge`, which also gives the
// EBCDIC line feed and whether lines count characters (UTF-8) or bytes.
StreamOutcome RecordStream(Direction direction, const RecordSettings& settings, const TextEdge& edge,
                           const Endpoints& ends);

// Streams the input through the framer that `make_framer` makes on a sink
// of output chunks: `read` fills the ring of input chunks as stage 0,
// marking chunks cr_free when told to (the framer uses that), and must own
// what it uses; `write` empties the ring of output chunks as its last stage.
StreamOutcome FramedStream(const std::function<std::unique_ptr<Framer>(OutputSink&)>& make_framer,
                           std::function<void(ChunkRing&, bool mark_cr_free)> read,
                           const std::function<void(ChunkRing&)>& write, const Endpoints& ends);

// Both run three threads (chunk_pipeline.h): the reader fills a ring of
// input chunks, the framer turns them into a ring of output chunks, the
// writer empties that. The text side (text_edges.h) is read or written
// there: in the reader (--to-ebcdic) or the writer (--to-ascii), where it
// overlaps the framing.
// Malformed input stops all three stages with Failure::MalformedInput and
// the framer's description of the fault.
