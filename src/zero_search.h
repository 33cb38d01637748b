// Counting a zero-terminated string: the number of bytes before its first
// zero byte, found 32 bytes at a time where the CPU has AVX2.
#pragma once

#include <cstddef>

// The number of bytes before the first zero byte of `text`. With AVX2 it
// reads only whole aligned 32-byte blocks: from the one that holds text[0]
// up to, at the most, the end of the aligned 128 bytes that hold the zero
// byte. So it may read up to 31 bytes before text and up to 127 bytes after
// the zero byte, but never a page that holds no byte of the string: aligned
// blocks of 32 and 128 bytes never straddle two pages. Without AVX2 it is
// the C library's strlen.
std::size_t CountBytesBeforeZero(const char* text);

// The AVX2 search on its own, for tests and benchmarks; only where
// CpuHasAvx2().
std::size_t CountBytesBeforeZeroAvx2(const char* text);
