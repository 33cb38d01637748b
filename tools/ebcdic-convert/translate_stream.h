// Translates a whole stream from one file descriptor to another.
#pragma once

#include <string>

#include "translate.h"

struct StreamOutcome {
    bool read_failed = false;
    bool write_failed = false;
    bool broken_pipe = false;  // the write failed because the reader went away
    std::string error;         // the system's reason for a failure
};

// Reads `input` to its end, translates every byte through `table` and writes
// the result to `output`. Reading, translating and writing run in three
// threads over a small ring of chunks, so that the kernel's copying overlaps
// the translation; memory stays at a few chunks whatever the size.
// The first failure stops all three stages, and a failed write returns at
// once: the reader, which may be waiting for input that never comes, is left
// to end with the program.
StreamOutcome TranslateStream(const TranslationTable& table, int input, int output);
