// CopyUpTo: finds a line's end and copies the line in one pass, as a line
// of text is too short for separate memchr and memcpy calls to pay for
// their start. With SSE2 it takes 16 bytes a step (CopyUpToSse2), else 8
// (CopyUpToWords, which every target compiles, so that the tests can hold
// one against the other).
#pragma once

#include <cstddef>

#include "copy_up_to_words.h"
#if defined(__SSE2__)
#include "copy_up_to_sse2.h"
#endif

// The most bytes one step takes.
inline constexpr std::size_t kLongestCopyStep = 16;

// Copies from `from` to `to` a step at a time, up to and including the step
// that holds the first `byte`, never beyond `count` bytes, and returns the
// offset of that byte; returns `count` when no whole step before `count`
// holds it. The bytes copied after the one found are of no use to the
// caller, who writes over them.
inline std::size_t CopyUpTo(unsigned char byte, const unsigned char* from, unsigned char* to,
                            std::size_t count) {
#if defined(__SSE2__)
    return CopyUpToSse2(byte, from, to, count);
#else
    return CopyUpToWords(byte, from, to, count);
#endif
}
