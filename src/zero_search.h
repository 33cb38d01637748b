// Counting a zero-terminated string: the number of bytes before its first
// zero byte, found a vector at a time where the CPU allows.
#pragma once

#include <cstddef>

// The number of bytes before the first zero byte of `text`. The vector
// searches read only whole aligned blocks: from the one that holds text[0]
// up to, at the most, the end of the aligned group of four blocks that
// holds the zero byte. With AVX-512 BW the blocks are 64 bytes and the
// groups 256, so it may read up to 63 bytes before text and up to 255 after
// the zero byte; with AVX2, 32 and 128, so up to 31 before and 127 after.
// It never reads a page that holds no byte of the string: aligned blocks and
// groups of these sizes never straddle two pages. Without AVX2 it is the C
// library's strlen.
std::size_t CountBytesBeforeZero(const char* text);
