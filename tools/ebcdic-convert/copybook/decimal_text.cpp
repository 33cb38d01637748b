/*
 * Converts between digit strings and decimal text by moving the point among characters, so nothing
 * is ever rounded. ParseDecimal copies no digits: its result points into the caller's text, which
 * must stay in place until zero() or ScaledDigits has read it. ScaledDigits refuses a number it
 * cannot give exactly. WriteDecimal goes the other way and stands alone.
 */
#include "copybook/decimal_text.h"

#include <cstring>

namespace copybook {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr long kExponentBound = 1000000;

}  // namespace

char* WriteDecimal(char* out, const char* digits, int count, int scale, bool negative) {
    // "00123" with scale 2 has first = 2 and integer = 3, and gives 1.23; "00005" has first = 4,
    // past the point, and gives 0.05.
    int first = 0;
    while (first < count && digits[first] == '0') ++first;
    if (first == count) negative = false;
    if (negative) *out++ = '-';
    if (scale <= 0) {
        // Zero is written as a single 0, without the zeros a negative scale would append.
        if (first == count) {
            *out++ = '0';
            return out;
        }
        std::memcpy(out, digits + first, static_cast<std::size_t>(count - first));
        out += count - first;
        // "12" with scale -3 gives 12000; subtracting the negative scale steps past the zeros.
        std::memset(out, '0', static_cast<std::size_t>(-scale));
        return out - scale;
    }
    const int integer = count - scale;  // digits before the point; may be negative with P
    if (integer > first) {
        std::memcpy(out, digits + first, static_cast<std::size_t>(integer - first));
        out += integer - first;
    } else {
        *out++ = '0';
    }
    *out++ = '.';
    // "12" with scale 4 has integer = -2: two zeros follow the point and the result is 0.0012.
    if (integer < 0) {
        std::memset(out, '0', static_cast<std::size_t>(-integer));
        out += -integer;
        std::memcpy(out, digits, static_cast<std::size_t>(count));
        return out + count;
    }
    std::memcpy(out, digits + integer, static_cast<std::size_t>(scale));
    return out + scale;
}

// Looks at the digits alone, so -0 and 0e5 are zero too.
bool DecimalNumber::zero() const {
    for (int i = 0; i < integer_count + fraction_count; ++i) {
        if (Digit(i) != '0') return false;
    }
    return true;
}

bool ParseDecimal(const char* text, std::size_t size, DecimalNumber& number) {
    number = DecimalNumber();
    std::size_t i = 0;
    if (i < size && (text[i] == '-' || text[i] == '+')) number.negative = text[i++] == '-';
    number.digits = text + i;
    while (i < size && IsDigit(text[i])) {
        ++i;
        ++number.integer_count;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && IsDigit(text[i])) {
            ++i;
            ++number.fraction_count;
        }
    }
    // Refuses an empty text, a sign alone and a point alone; "5." and ".5" both pass.
    if (number.integer_count + number.fraction_count == 0) return false;
    if (number.integer_count == 0) {
        // ".5": the point first; Digit() skips one character after the
        // integer digits, so start at the point.
        number.digits = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        if (i == size || !IsDigit(text[i])) return false;
        long exponent = 0;
        while (i < size && IsDigit(text[i])) {
            // Later digits are read but no longer added, so the value stays at or below 9999999
            // and cannot overflow before it is clamped.
            if (exponent < kExponentBound) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (exponent > kExponentBound) exponent = kExponentBound;
        number.exponent = negative ? -exponent : exponent;
    }
    return i == size;
}

ScaleProblem ScaledDigits(const DecimalNumber& number, int scale, int most, char* out, int& count) {
    const int total = number.integer_count + number.fraction_count;
    int first = 0;
    while (first < total && number.Digit(first) == '0') ++first;
    count = 0;
    if (first == total) return ScaleProblem::None;
    int last = total;  // one past the last digit that is not a trailing zero
    while (number.Digit(last - 1) == '0') --last;
    // The value is digits[first, total) times 10 to the `shift`.
    const long shift = number.exponent - number.fraction_count + scale;
    if (shift < 0 && total + shift < last) return ScaleProblem::TooManyDecimals;
    const long kept = shift < 0 ? total + shift : total;  // digits taken, up to the point
    const long length = kept - first + (shift > 0 ? shift : 0);
    // Checked before anything is written, so `out` never receives more than `most` digits, even
    // for 1e1000000.
    if (length > most) return ScaleProblem::TooManyDigits;
    for (int i = first; i < kept; ++i) out[count++] = number.Digit(i);
    for (long i = 0; i < shift; ++i) out[count++] = '0';
    return ScaleProblem::None;
}

}  // namespace copybook
