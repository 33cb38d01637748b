// CopyUpTo: finds a line's end and copies the line in one pass, as a line
// of text is too short for separate memchr and memcpy calls to pay for
// their start. With SSE2 it takes 16 bytes a step (CopyUpToSse2), else 8
// (CopyUpToWords, which every target compiles, so that the tests can hold
// one against the other).
#pragma once

#include <cstddef>

#include "copy_up_to_words.h"

// The most bytes one step takes.
inline constexpr std::size_t kLongestCopyStep = 16;

// CopyUpToByte: a byte searched for, spread over a step by
// SpreadForCopyUpTo. The framers spread it once, before their loop over
// the lines: the compiler cannot keep it across the stores to the records,
// which may alias the byte it was read from, and would spread it again for
// each line.
//
// CopyUpTo(from, to, count, wanted...): copies from `from` to `to` a step
// at a time, up to and including the step that holds the first of the
// bytes wanted (one or two), never beyond `count` bytes, and returns the
// offset of that byte; returns `count` when no whole step before `count`
// holds one. The bytes copied after the one found are of no use to the
// caller, who writes over them.
#if defined(__SSE2__)
#include "copy_up_to_sse2.h"

using CopyUpToByte = __m128i;
inline CopyUpToByte SpreadForCopyUpTo(unsigned char byte) { return SpreadSse2(byte); }
template <typename... Wanted>
std::size_t CopyUpTo(const unsigned char* from, unsigned char* to, std::size_t count, Wanted... wanted) {
    return CopyUpToSse2(from, to, count, wanted...);
}
#else
using CopyUpToByte = std::uint64_t;
inline CopyUpToByte SpreadForCopyUpTo(unsigned char byte) { return SpreadWords(byte); }
template <typename... Wanted>
std::size_t CopyUpTo(const unsigned char* from, unsigned char* to, std::size_t count, Wanted... wanted) {
    return CopyUpToWords(from, to, count, wanted...);
}
#endif
