// A layout made into a flat list of steps for writing records as JSON or
// CSV: each elementary item with its offset, size and kind, the JSON key
// before it, and loops for tables, so that a record is converted in one
// pass over the list with no walk over the tree of items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "copybook/field_decode.h"
#include "copybook/layout.h"

namespace copybook {

enum class Step : std::uint8_t {
    Text,         // a text item of a single-byte page, a byte a character
    MixedText,    // a text item of a mixed page: single bytes and pairs in SO ... SI
    Pairs,        // a double-byte item: pairs alone
    Number,       // a numeric item
    ObjectBegin,  // a group's JSON object
    ObjectEnd,
    LoopBegin,    // a table's occurrences, a JSON array
    LoopEnd,
};

struct PlanOp {
    Step step = Step::Text;
    bool lenient = false;        // in a REDEFINES alternative: what does not decode is null
    std::uint32_t key = 0;       // the JSON text before the value (,"NAME":) in DecodePlan::keys
    std::uint32_t key_length = 0;
    std::uint32_t offset = 0;    // of the item's first occurrence in the record
    std::uint32_t size = 0;      // of one occurrence
    std::int32_t item = -1;      // in Layout::items
    NumberFormat number;
    // Number: a DEPENDING ON count, its slot and the range its tables take.
    std::int32_t slot = -1;
    std::int32_t count_min = 0;
    std::int32_t count_max = 0;
    // LoopBegin and LoopEnd.
    std::int32_t match = 0;      // the index of the loop's other end
    std::int32_t count_slot = -1;  // the slot of its DEPENDING ON count, or -1
    std::int32_t occurs_max = 0;
};

struct DecodePlan {
    const Layout* layout = nullptr;
    std::vector<PlanOp> ops;
    std::string keys;
    int slots = 0;             // DEPENDING ON counts
    int depth = 0;             // the deepest nesting of tables
    std::size_t json_bound = 0;  // the most bytes a record's JSON object takes
    std::size_t csv_bound = 0;   // the most bytes a record's CSV row takes, line end aside
};

// `mixed`: the code page has pairs, and text items hold mixed text.
DecodePlan MakeDecodePlan(const Layout& layout, FloatFormat floats, bool mixed);

}  // namespace copybook
