#include "copybook/floats.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "copybook/big_number.h"

namespace copybook {

namespace {

// Writes digits d[0, count) with the decimal point `point` places from
// their start (value 0.d * 10^point) as JSON writes numbers.
char* WriteScientific(char* out, const char* d, int count, int point, bool negative) {
    if (negative) *out++ = '-';
    if (point > 0 && point <= 21) {
        if (count <= point) {
            std::memcpy(out, d, static_cast<std::size_t>(count));
            out += count;
            std::memset(out, '0', static_cast<std::size_t>(point - count));
            return out + (point - count);
        }
        std::memcpy(out, d, static_cast<std::size_t>(point));
        out += point;
        *out++ = '.';
        std::memcpy(out, d + point, static_cast<std::size_t>(count - point));
        return out + (count - point);
    }
    if (point <= 0 && point > -6) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<std::size_t>(-point));
        out += -point;
        std::memcpy(out, d, static_cast<std::size_t>(count));
        return out + count;
    }
    *out++ = d[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, d + 1, static_cast<std::size_t>(count - 1));
        out += count - 1;
    }
    *out++ = 'e';
    const int exponent = point - 1;
    *out++ = exponent < 0 ? '-' : '+';
    return std::to_chars(out, out + 8, exponent < 0 ? -exponent : exponent).ptr;
}

// The shortest digits of f * 2^e2 that fall strictly inside the interval
// from `low` below to `high` above it (half the gaps to the neighbours,
// scaled as M- and M+ are); Steele and White's free-format algorithm.
int ShortestDigits(std::uint64_t f, int e2, bool narrow_below, char* digits, int& point) {
    // R / S is the value, M+ / S and M- / S the half gaps; everything is
    // scaled by 32 so that a gap below of 1/16 of the one above stays whole.
    BigNumber r(f), s(1), m_plus(1), m_minus(1);
    const int up = e2 > 0 ? e2 : 0;
    const int down = e2 < 0 ? -e2 : 0;
    r.ShiftLeft(up + 5);
    s.ShiftLeft(down + 5);
    m_plus.ShiftLeft(up + 4);
    m_minus.ShiftLeft(narrow_below ? up : up + 4);
    point = 0;
    BigNumber high = r;
    high.Add(m_plus);
    while (Compare(high, s) > 0) {
        s.MultiplySmall(10);
        ++point;
    }
    while (true) {
        BigNumber tenfold = high;
        tenfold.MultiplySmall(10);
        if (Compare(tenfold, s) > 0) break;
        r.MultiplySmall(10);
        m_plus.MultiplySmall(10);
        m_minus.MultiplySmall(10);
        high = tenfold;
        --point;
    }
    int count = 0;
    while (true) {
        r.MultiplySmall(10);
        m_plus.MultiplySmall(10);
        m_minus.MultiplySmall(10);
        int digit = 0;
        while (Compare(r, s) >= 0) {
            r.Subtract(s);
            ++digit;
        }
        BigNumber sum = r;
        sum.Add(m_plus);
        const bool low = Compare(r, m_minus) < 0;
        const bool high_enough = Compare(sum, s) > 0;
        if (!low && !high_enough) {
            digits[count++] = static_cast<char>('0' + digit);
            continue;
        }
        if (high_enough) {
            BigNumber twice = r;
            twice.ShiftLeft(1);
            if (!low || Compare(twice, s) > 0) ++digit;
        }
        digits[count++] = static_cast<char>('0' + digit);
        break;
    }
    // A last digit rounded up to 10 carries into the ones before it.
    for (int i = count - 1; i > 0 && digits[i] > '9'; --i) {
        digits[i] = '0';
        ++digits[i - 1];
    }
    if (digits[0] > '9') {
        digits[0] = '1';
        ++point;
        count = 1;
    }
    while (count > 1 && digits[count - 1] == '0') --count;
    return count;
}

}  // namespace

char* WriteHexFloat(char* out, std::uint64_t bits, int fraction_digits) {
    const int fraction_bits = 4 * fraction_digits;
    const bool negative = (bits >> (fraction_bits + 7)) & 1;
    int exponent = static_cast<int>((bits >> fraction_bits) & 0x7F);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
    if (fraction == 0) {
        *out++ = '0';
        return out;
    }
    const std::uint64_t smallest_normal = std::uint64_t{1} << (fraction_bits - 4);
    while (fraction < smallest_normal && exponent > 0) {
        fraction <<= 4;
        --exponent;
    }
    // The value below a fraction of 0x100000... has the exponent below, and
    // so lies 1/16 of a step away.
    const bool narrow_below = fraction == smallest_normal && exponent > 0;
    char digits[40];
    int point = 0;
    const int count = ShortestDigits(fraction, 4 * (exponent - 64 - fraction_digits), narrow_below, digits, point);
    return WriteScientific(out, digits, count, point, negative);
}

bool EncodeHexFloat(const DecimalNumber& number, int fraction_digits, std::uint64_t& bits) {
    const int fraction_bits = 4 * fraction_digits;
    const std::uint64_t sign = number.negative ? std::uint64_t{1} << (fraction_bits + 7) : 0;
    const int total = number.integer_count + number.fraction_count;
    int first = 0;
    while (first < total && number.Digit(first) == '0') ++first;
    bits = 0;
    if (first == total) return true;
    // The value is N / D with N the significant digits and D a power of 10.
    constexpr int kMostDigits = 400;
    const int significant = total - first;
    const long exponent10 = number.exponent - number.fraction_count;
    // Beyond 16^63 or below 16^-(64 + 14) nothing needs exact digits.
    const long magnitude = exponent10 + significant;  // value < 10^magnitude
    if (magnitude > 80) return false;
    if (magnitude < -100) return true;
    BigNumber n(0), d(1);
    const int used = significant < kMostDigits ? significant : kMostDigits;
    for (int i = first; i < first + used; ++i) {
        n.MultiplySmall(10);
        n.Add(BigNumber(static_cast<std::uint64_t>(number.Digit(i) - '0')));
    }
    // Digits past the 400th cannot change the rounding of 56 bits but a
    // tie: they count as one more nonzero digit when any is not zero.
    long shift10 = exponent10 + (significant - used);
    bool sticky = false;
    for (int i = first + used; i < total; ++i) sticky = sticky || number.Digit(i) != '0';
    if (sticky) {
        n.MultiplySmall(10);
        n.Add(BigNumber(1));
        --shift10;
    }
    if (shift10 >= 0) {
        n.MultiplyPowerOf10(static_cast<int>(shift10));
    } else {
        d.MultiplyPowerOf10(static_cast<int>(-shift10));
    }
    // Find t with 16^(digits-1) <= N * 16^t / D < 16^digits.
    int t = (fraction_bits - 1 - (n.BitLength() - d.BitLength())) / 4;
    const int lowest_t = 64 + fraction_digits;  // exponent 0: the smallest
    const auto scaled = [&](int by, BigNumber& numerator, BigNumber& denominator) {
        numerator = n;
        denominator = d;
        if (by >= 0) {
            numerator.ShiftLeft(4 * by);
        } else {
            denominator.ShiftLeft(-4 * by);
        }
    };
    BigNumber numerator, denominator;
    while (true) {
        if (t > lowest_t) t = lowest_t;
        scaled(t, numerator, denominator);
        BigNumber top = denominator;
        top.ShiftLeft(fraction_bits);
        if (Compare(numerator, top) >= 0) {
            --t;
            continue;
        }
        BigNumber bottom = denominator;
        bottom.ShiftLeft(fraction_bits - 4);
        if (Compare(numerator, bottom) < 0 && t < lowest_t) {
            ++t;
            continue;
        }
        break;
    }
    // The quotient bit by bit, then rounding by the remainder.
    std::uint64_t fraction = 0;
    BigNumber divisor = denominator;
    divisor.ShiftLeft(fraction_bits - 1);
    for (int bit = fraction_bits - 1; bit >= 0; --bit) {
        if (Compare(numerator, divisor) >= 0) {
            numerator.Subtract(divisor);
            fraction |= std::uint64_t{1} << bit;
        }
        divisor.ShiftRightOne();
    }
    numerator.ShiftLeft(1);
    const int half = Compare(numerator, denominator);
    if (half > 0 || (half == 0 && (fraction & 1) != 0)) ++fraction;
    if (fraction >> fraction_bits != 0) {
        fraction >>= 4;
        --t;
    }
    const int characteristic = 64 + fraction_digits - t;
    if (characteristic > 127) return false;
    if (fraction == 0) return true;
    bits = sign | static_cast<std::uint64_t>(characteristic) << fraction_bits | fraction;
    return true;
}

char* WriteIeeeFloat(char* out, std::uint64_t bits, bool wide) {
    std::to_chars_result written;
    if (wide) {
        const double value = std::bit_cast<double>(bits);
        if (value != value || value - value != 0) return nullptr;
        written = std::to_chars(out, out + kFloatTextBound, value == 0 ? 0.0 : value);
    } else {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (value != value || value - value != 0) return nullptr;
        written = std::to_chars(out, out + kFloatTextBound, value == 0 ? 0.0f : value);
    }
    return written.ptr;
}

bool EncodeIeeeFloat(const char* text, std::size_t size, bool wide, std::uint64_t& bits) {
    // from_chars takes no '+'; CSV may give one.
    if (size != 0 && *text == '+') {
        ++text;
        --size;
    }
    std::from_chars_result read;
    if (wide) {
        double value = 0;
        read = std::from_chars(text, text + size, value);
        bits = std::bit_cast<std::uint64_t>(value);
    } else {
        float value = 0;
        read = std::from_chars(text, text + size, value);
        bits = std::bit_cast<std::uint32_t>(value);
    }
    if (read.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero of its sign; too large does not fit.
        DecimalNumber number;
        if (!ParseDecimal(text, size, number)) return false;
        int first = 0;
        while (first < number.integer_count + number.fraction_count && number.Digit(first) == '0') ++first;
        if (number.exponent + number.integer_count - first > 0) return false;
        bits = number.negative ? (wide ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31) : 0;
        return true;
    }
    return read.ec == std::errc() && read.ptr == text + size;
}

}  // namespace copybook
