// The encoders of numeric items, from a number's text to the item's bytes:
// zoned and packed decimal with sign C, D or F, big-endian binary, and
// COMP-1 and COMP-2 rounded to the nearest. What does not fit is refused,
// never rounded.
#pragma once

#include <cstddef>
#include <string>

#include "copybook/field_decode.h"

namespace copybook {

enum class EncodeProblem {
    None,
    NotANumber,       // the text is not a number
    TooManyDigits,    // more digits than the picture (or COMP-5's storage) holds
    TooManyDecimals,  // digits below the scale
    Negative,         // a negative number for an unsigned item
    TooLarge,         // beyond the largest floating-point value
};

// Encodes the number `text` into the item's format.size bytes at `out`.
EncodeProblem EncodeNumber(const NumberFormat& format, const char* text, std::size_t size, unsigned char* out);

// Writes zero as INITIALIZE does: F0s with sign C or F, 0C or 0F, zero
// bits; spaces for BLANK WHEN ZERO.
void EncodeZero(const NumberFormat& format, unsigned char* out);

// "has more digits than PIC S9(5) holds", for an item of `picture`.
std::string DescribeProblem(EncodeProblem problem, const NumberFormat& format, const std::string& picture);

}  // namespace copybook
