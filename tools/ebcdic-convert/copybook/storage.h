// Where each item of a layout lies: offsets and sizes as IBM's compiler
// gives them, slack bytes before SYNCHRONIZED binary and floating items and
// at the end of each occurrence of a table that holds them.
#pragma once

#include "copybook/layout.h"

namespace copybook {

// The binary sizes by digits (IBM's rule): 1-4 digits take 2 bytes, 5-9
// take 4, 10-18 take 8.
std::size_t BinarySize(int digits);

// The boundary a SYNCHRONIZED item is aligned to, 1 for an item that is not.
std::size_t Alignment(const Item& item);

// The largest record taken.
inline constexpr std::size_t kMostRecordBytes = 256 << 10;

// Sets offset, size and slack of every item, and the layout's sizes. Throws
// SourceError for a REDEFINES larger than what it redefines, a DEPENDING ON
// table where IBM's rules have none, and a record over kMostRecordBytes.
void AllocateStorage(Layout& layout);

}  // namespace copybook
