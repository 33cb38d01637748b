// The data description entries of a copybook, read from its tokens into
// the items of each record: level, name, picture and usage made into a
// kind, digits and scale, and the links of OCCURS, DEPENDING ON and
// REDEFINES. Offsets and sizes are left to AllocateStorage.
#pragma once

#include <vector>

#include "copybook/layout.h"
#include "copybook/tokens.h"

namespace copybook {

// One layout for each 01 or 77 entry. Throws SourceError naming the token
// that is wrong, and naming as not supported each clause that is.
std::vector<Layout> ReadEntries(const std::vector<Token>& tokens);

}  // namespace copybook
