// What a copybook describes: for each 01 (or 77) record a layout, a flat
// list of its items in the order they are written, each with its place in
// the record and how its bytes hold a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace copybook {

// How an elementary item stores its value; Group for a group item.
enum class Kind : std::uint8_t {
    Group,
    Text,          // PIC X, A and edited pictures, through the code page
    DoubleByte,    // PIC G and N, DISPLAY-1: pairs of a mixed page, without shift-out and shift-in
    Zoned,         // numeric DISPLAY: a digit a byte, F0 to F9
    Packed,        // COMP-3, PACKED-DECIMAL: two digits a byte, sign nibble last
    Binary,        // COMP, COMP-4, BINARY: big-endian, limited by the picture
    NativeBinary,  // COMP-5: big-endian, the storage's whole range
    Float,         // COMP-1: 4 bytes of floating point
    Double,        // COMP-2: 8 bytes of floating point
};

struct Item {
    int level = 0;              // 1 to 49, or 77
    std::string name;           // as written; empty for FILLER and unnamed items
    std::string path;           // the names from the record down, joined by '.'
    int parent = -1;            // index of the group it belongs to; -1 for the record
    int end = 0;                // one past the index of its last subordinate item
    std::size_t offset = 0;     // from the record's start, of its first occurrence
    std::size_t size = 0;       // of one occurrence, slack bytes inside included
    std::size_t slack = 0;      // slack bytes the compiler puts right before it
    Kind kind = Kind::Group;
    std::string picture;        // as written after PIC; empty for groups and floats
    int digits = 0;             // digit positions of a numeric picture (9s)
    int scale = 0;              // digits after the point: negative or past `digits` with P
    bool is_signed = false;     // S in the picture
    bool sign_leading = false;  // SIGN LEADING
    bool sign_separate = false; // SIGN ... SEPARATE: a '+' or '-' byte of its own
    bool filler = false;        // FILLER or unnamed
    bool justified = false;     // JUSTIFIED RIGHT
    bool blank_when_zero = false; // a zoned item whose zero is written as spaces
    bool synchronized = false;  // aligned as SYNCHRONIZED items are
    int occurs_min = 0;         // OCCURS min TO max, or max times
    int occurs_max = 0;         // 0: no OCCURS clause
    int depending_on = -1;      // index of the DEPENDING ON count item
    int redefines = -1;         // index of the item it redefines
    bool in_alternative = false;  // it or a group above it is or has a REDEFINES alternative
    int line = 0;               // where its entry starts in the copybook
    int column = 0;
    int file = 0;               // index in Book::files

    bool elementary() const { return kind != Kind::Group; }
    bool text() const { return kind == Kind::Text || kind == Kind::DoubleByte; }
    bool numeric() const { return kind != Kind::Group && !text(); }
    bool occurs() const { return occurs_max != 0; }
};

struct Layout {
    std::vector<Item> items;  // items[0] is the 01 or 77 record itself
    std::size_t size = 0;     // bytes, every table at its largest
    std::size_t min_size = 0; // bytes, every DEPENDING ON table at its smallest
    const std::string& name() const { return items.front().name; }
    bool variable() const { return size != min_size; }
};

// "05", "77": a level number as copybooks write it.
inline std::string LevelText(int level) {
    std::string text = std::to_string(level);
    if (text.size() == 1) text.insert(text.begin(), '0');
    return text;
}

struct Book {
    std::vector<Layout> layouts;    // in the copybook's order
    std::vector<std::string> files; // the copybook, then each member COPY brought in
};

}  // namespace copybook
