// CopyUpTo: finds a line's end and copies the line in one pass, as a line
// of text is too short for separate memchr and memcpy calls to pay for
// their start. With SSE2 it takes 16 bytes a step (copy_up_to_sse2), else
// 8 (copy_up_to_words, which every target compiles, so that the tests can
// hold one against the other).
#pragma once

#include <cstddef>

#include "records/copy_up_to_words.h"

// The variant that the framers use.
#if defined(__SSE2__)
#include "records/copy_up_to_sse2.h"
namespace copy_up_to_variant = copy_up_to_sse2;
#else
namespace copy_up_to_variant = copy_up_to_words;
#endif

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
using CopyUpToByte = decltype(copy_up_to_variant::Spread(0));
inline CopyUpToByte SpreadForCopyUpTo(unsigned char byte) { return copy_up_to_variant::Spread(byte); }
template <typename... Wanted>
std::size_t CopyUpTo(const unsigned char* from, unsigned char* to, std::size_t count, Wanted... wanted) {
    return copy_up_to_variant::CopyUpTo(from, to, count, wanted...);
}
