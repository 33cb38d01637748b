// Text items in a mixed page (930, 933, 935, 937, ...), between their bytes
// and UTF-8: a PIC X item holds mixed text, single bytes and runs of pairs
// between shift-out (0x0E) and shift-in (0x0F), from single-byte state at
// the item's start; a PIC G or N item (DISPLAY-1) holds pairs alone,
// without shift-out and shift-in. Items of single-byte pages go through
// text_tables.h, a byte at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "copybook/text_tables.h"

namespace copybook {

enum class ItemText {
    Mixed,  // PIC X: single bytes, and pairs between shift-out and shift-in
    Pairs,  // PIC G and N: pairs alone
};

// Both bytes of the double-byte space, which pads an item of pairs.
inline constexpr unsigned char kPairSpaceByte = 0x40;

// The most UTF-8 bytes DecodeItemText writes for an item of `size` bytes.
std::size_t MostItemUtf8(std::size_t size);

struct ItemDecoding {
    std::size_t written = 0;  // UTF-8 bytes
    std::string invalid;      // why the bytes are no text of their kind, or empty
};

// Decodes the item's `size` bytes into UTF-8 at `out` (room for
// MostItemUtf8(size)); with `trim`, without its trailing spaces: single
// ones for mixed text, double-byte ones for pairs. Refuses, saying where
// in the item: SO inside SO, SI without SO, half a pair, a byte or a pair
// without a character, an SO open at the item's end, and in an item of
// pairs any pair without a character, SO and SI among them.
ItemDecoding DecodeItemText(const TextTables& tables, ItemText form, const unsigned char* bytes, std::size_t size,
                            bool trim, unsigned char* out);

struct ItemEncoding {
    std::size_t used = 0;  // bytes the text takes: pairs, and for mixed text single bytes, SO and SI
    std::string refused;   // why the text has no bytes of its kind, or empty
};

// Encodes UTF-8 `text` of `size` bytes into the item at `out`, which has
// `room` bytes, through `scratch`, as ICU converts it: mixed text with
// each run of pairs in SO ... SI, or pairs alone. Writes nothing when
// `used` is more than `room`. Refuses characters the page lacks, and for
// pairs any character that has a single byte instead.
ItemEncoding EncodeItemText(const TextTables& tables, ItemText form, const char* text, std::size_t size,
                            unsigned char* out, std::size_t room, std::vector<unsigned char>& scratch);

}  // namespace copybook
