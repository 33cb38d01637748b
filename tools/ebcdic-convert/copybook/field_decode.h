// The decoders of numeric items: zoned and packed decimal, binary, and
// COMP-1 and COMP-2, each from the item's bytes to the exact number as
// JSON writes it. No binary floating point is used for the decimals, and
// nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "copybook/layout.h"

namespace copybook {

// How COMP-1 and COMP-2 hold their values.
enum class FloatFormat {
    Hexadecimal,  // IBM hexadecimal floating point, as the mainframe writes it
    Ieee,         // big-endian IEEE 754, as files written elsewhere may hold
};

// What a decoder needs to know of a numeric item.
struct NumberFormat {
    Kind kind = Kind::Zoned;
    bool is_signed = false;
    bool sign_leading = false;
    bool sign_separate = false;
    bool blank_when_zero = false;
    bool ieee = false;
    std::uint32_t size = 0;
    std::int32_t digits = 0;
    std::int32_t scale = 0;
};

NumberFormat NumberFormatOf(const Item& item, FloatFormat floats);

// The longest text DecodeNumber writes for the format.
std::size_t NumberTextBound(const NumberFormat& format);

enum class FieldStatus : std::uint8_t {
    Value,    // written
    Null,     // all spaces or all X'00' in a decimal item: no value
    Invalid,  // not a value of the item's kind; DescribeInvalid says why
};

// Decodes the item's `bytes` (format.size of them) and writes the number
// at `out` (room for NumberTextBound), moving `out` past it.
FieldStatus DecodeNumber(const NumberFormat& format, const unsigned char* bytes, char*& out);

// The value of a DEPENDING ON count: false when it is not a value, or
// negative, or past 2^31.
bool DecodeCount(const NumberFormat& format, const unsigned char* bytes, std::int64_t& count);

// Why DecodeNumber found the bytes invalid: "nibble A is not a digit".
std::string DescribeInvalid(const NumberFormat& format, const unsigned char* bytes);

// "12 3A 4C": the bytes as messages show them.
std::string HexBytes(const unsigned char* bytes, std::size_t count);

}  // namespace copybook
