// The CSV columns of a layout: one for each elementary item that is not
// FILLER, and for an item in a table one for each occurrence up to the
// largest count, numbered NAME_1, NAME_2 (NAME_1_2 in a table of tables).
// A name that several items have is qualified by the groups above it
// (ADDRESS.CITY), as far up as makes it unique.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "copybook/layout.h"

namespace copybook {

struct CsvColumn {
    std::string header;
    int item = 0;                  // index in Layout::items
    std::size_t element_offset = 0;  // of this occurrence from the item's first
    int depending_table = -1;      // the DEPENDING ON table it is in, or -1
    int element = 0;               // its occurrence in that table, from 0
};

std::vector<CsvColumn> CsvColumns(const Layout& layout);

}  // namespace copybook
