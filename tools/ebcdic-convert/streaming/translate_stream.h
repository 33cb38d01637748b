// Translates a whole stream from one file descriptor to another, byte for
// byte.
#pragma once

#include "streaming/chunk_pipeline.h"
#include "translate.h"

// Reads the input to its end, translates every byte through `table` and
// writes the result to the output: the reader, the translation and the
// writer run in three threads over one ring of chunks (chunk_pipeline.h).
// The first failure stops all three stages, and a failed write returns at
// once.
StreamOutcome TranslateStream(const TranslationTable& table, const Endpoints& ends);
