// COMP-1 and COMP-2 values both ways: IBM hexadecimal floating point (a
// sign bit, a 7-bit exponent of 16 in excess 64 and a fraction of 6 or 14
// hexadecimal digits) or big-endian IEEE 754, given as the bits in an
// integer. Decimal text comes out as the shortest that converts back to
// the same value and goes in rounded to the nearest, with exact arithmetic:
// COMP-2's 56 bits of fraction are more than a double holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copybook/decimal_text.h"

namespace copybook {

// The hexadecimal digits of the fraction: COMP-1 holds 6, COMP-2 14.
inline constexpr int kHexFloatDigits = 6;
inline constexpr int kHexDoubleDigits = 14;

// The longest text the writers give.
inline constexpr std::size_t kFloatTextBound = 32;

// Writes the value of the hexadecimal floating-point `bits`; zero of
// either sign is "0".
char* WriteHexFloat(char* out, std::uint64_t bits, int fraction_digits);

// The bits nearest `number` (ties to even); false when it is beyond the
// largest value. Values below the smallest become unnormalized or zero.
bool EncodeHexFloat(const DecimalNumber& number, int fraction_digits, std::uint64_t& bits);

// Writes the IEEE 754 single (`wide` false) or double `bits`; nullptr for
// an infinity or NaN, which JSON has no number for.
char* WriteIeeeFloat(char* out, std::uint64_t bits, bool wide);

// The IEEE 754 bits nearest the number `text`; false when it is beyond the
// largest finite value.
bool EncodeIeeeFloat(const char* text, std::size_t size, bool wide, std::uint64_t& bits);

}  // namespace copybook
