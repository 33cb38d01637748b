// Byte mode with UTF-8 on the text side: a whole stream between EBCDIC in
// a code page and UTF-8, without records.
#pragma once

#include "streaming/chunk_pipeline.h"
#include "streaming/text_edges.h"

// `to_ebcdic` reads UTF-8 and writes EBCDIC, or the other way round: the
// reading, the converting and the writing each in a thread of their own,
// as in the byte translation (translate_stream.h).
StreamOutcome Utf8Stream(const TextEdge& edge, bool to_ebcdic, const Endpoints& ends);
