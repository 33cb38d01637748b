// What the benchmarks translate, and where they put it.
#pragma once

#include <cstddef>
#include <vector>

enum class Input {
    kText,    // English prose: letters, blanks, punctuation, line feeds
    kRandom,  // uniformly random bytes, 1 to 255 (no zero byte, so also a string)
};

const char* InputName(Input input);

// `size` bytes of `input`, the same on every call.
std::vector<unsigned char> MakeInput(Input input, std::size_t size);

// `size` bytes that start on a 4 KiB boundary. Source and destination each
// get one, so that their distance modulo 4096 is 0 whatever the size and
// whatever malloc handed out before. Two vectors allocated one after the
// other from the heap (up to 128 KiB) lie 16 bytes of malloc header apart
// modulo 4096, and glibc 2.36's memcpy, which uses `rep movsb` from 4 KiB to
// a few hundred KiB, runs at about 2.6 GB/s instead of 40 to 80 on this AMD
// Zen 3 when the destination lies 1 to 31 bytes past the source modulo 4096.
// The translation kernels change by 5 % at the most with that distance.
struct PageAligned {
    std::vector<unsigned char> storage;
    unsigned char* data = nullptr;
};

PageAligned AllocatePageAligned(std::size_t size);
