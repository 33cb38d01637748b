// Whole pages from the system, for guarded blocks. Every function aborts
// the program when the system refuses: tests cannot go on without them.
#pragma once

#include <cstddef>

std::size_t PageSize();
// `size` bytes of readable and writable pages.
void* MapPages(std::size_t size);
void ProtectPagesNone(void* at, std::size_t size);
void UnmapPages(void* base, std::size_t size);
