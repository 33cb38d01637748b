// The --layout listing: one line for each item, as a compiler's map shows
// it: level and name indented by depth, start and end (1-based) and length
// in bytes, then usage with picture, digits and scale. An item in or with
// OCCURS shows its first occurrence and the count.
#pragma once

#include <string>

#include "copybook/layout.h"

namespace copybook {

// The listing of every layout of `book`, a header line first; each line
// ends with '\n'.
std::string ListLayouts(const Book& book);

// "PACKED-DECIMAL S9(7)V99, 9 digits, scale 2": an item's usage column.
std::string DescribeUsage(const Item& item);

}  // namespace copybook
