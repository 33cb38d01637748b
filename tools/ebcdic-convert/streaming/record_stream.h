// Converts a whole stream between EBCDIC records and ASCII lines.
#pragma once

#include "chunk_pipeline.h"
#include "direction.h"
#include "record_settings.h"

// --to-ascii --records: each EBCDIC record read from `input` becomes an
// ASCII line on `output`; --to-ebcdic --records: each ASCII line becomes an
// EBCDIC record.
StreamOutcome RecordStream(Direction direction, const RecordSettings& settings, int input, int output);

// It runs three threads (chunk_pipeline.h): the reader fills a ring of
// input chunks, the framer turns them into a ring of output chunks, the
// writer empties that. The byte translation runs in the reader
// (--to-ebcdic) or the writer (--to-ascii), where it overlaps the framing.
// Malformed input stops all three stages with Failure::MalformedInput and
// the framer's description of the fault.
