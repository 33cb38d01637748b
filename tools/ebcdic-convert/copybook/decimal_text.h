// Decimal numbers as text, both ways, without binary floating point: the
// value of a field's digits with its scale written as JSON writes numbers,
// and a number read from JSON or CSV taken apart into its digits.
#pragma once

#include <cstddef>

namespace copybook {

// Writes the number whose digits are digits[0, count) ('0' to '9'), times
// 10 to the -scale: leading zeros dropped, the fraction kept to `scale`
// places, zeros appended for a negative scale, and no sign on zero.
// Returns the end of what it wrote, at most DecimalTextBound(count, scale)
// bytes.
char* WriteDecimal(char* out, const char* digits, int count, int scale, bool negative);

inline std::size_t DecimalTextBound(int count, int scale) {
    return static_cast<std::size_t>(count + (scale < 0 ? -scale : scale) + 3);
}

// A number as text: [+-] digits [. digits] [e [+-] digits], at least one
// digit before the exponent. JSON's numbers are among them.
struct DecimalNumber {
    bool negative = false;
    const char* digits = nullptr;  // the integer digits, then the fraction's
    int integer_count = 0;
    int fraction_count = 0;
    long exponent = 0;             // clamped to +-1000000
    bool zero() const;
    // The digit at i of integer_count + fraction_count, skipping the point.
    char Digit(int i) const { return digits[i < integer_count ? i : i + 1]; }
};

// False when `text` is not such a number.
bool ParseDecimal(const char* text, std::size_t size, DecimalNumber& number);

enum class ScaleProblem { None, TooManyDigits, TooManyDecimals };

// The digits of the number times 10 to the `scale`, which must be an
// integer of at most `most` digits: written at `out` (room for `most`)
// without leading zeros, their count in `count` (0 for zero).
ScaleProblem ScaledDigits(const DecimalNumber& number, int scale, int most, char* out, int& count);

}  // namespace copybook
