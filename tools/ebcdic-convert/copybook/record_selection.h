// Which layout each record takes when a copybook has several 01 records:
// one for all records, or the one a field's value names, the field lying
// at the same place in every layout (a record type in column 1, say).
//
// The setting, as --record-type takes it:
//   LAYOUT                          every record has the 01 record LAYOUT
//   FIELD=VALUE:LAYOUT[,VALUE:LAYOUT]...
//                                   the value of item FIELD chooses
// e.g. REC-TYPE=H:HEADER-REC,D:DETAIL-REC,T:TRAILER-REC. A text value is
// compared without trailing spaces, a number by its value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "copybook/field_decode.h"
#include "copybook/layout.h"
#include "copybook/text_tables.h"

namespace copybook {

struct RecordSelection {
    std::vector<int> layouts;  // indexes in Book::layouts; the first is the one CSV takes
    bool by_field = false;
    std::string field;         // the item that tells them apart, as named
    std::size_t offset = 0;    // where it lies in each layout
    std::size_t size = 0;
    bool text = false;         // a text item, or else a number of `number`
    bool pairs = false;        // a double-byte text item
    NumberFormat number;
    std::vector<std::pair<std::string, int>> values;  // a value as decoded, and its index in `layouts`
};

// Reads the setting `spec` against `book` into `selection`; an empty spec
// takes the copybook's only record. Returns what is wrong, or an empty
// text.
std::string ChooseRecords(std::string_view spec, const Book& book, RecordSelection& selection);

// The index in selection.layouts of the layout the record has, or -1 with
// `why` saying what the field holds instead.
int SelectLayout(const RecordSelection& selection, const TextTables& tables, const unsigned char* record,
                 std::size_t size, std::string& why);

}  // namespace copybook
