/*
 * Turns a number's text into the bytes of a COBOL numeric item. EncodeNumber parses the text, then
 * parts by kind: binary items go to EncodeBinary, floating-point ones to the encoders of floats.h,
 * and decimals become a digit string that Widen pads and WriteZoned or WritePacked lays out. Every
 * refusal comes before the first write to `out`, so a refused number leaves those bytes as they
 * were. Nothing is kept between calls.
 */
#include "copybook/field_encode.h"

#include <cstring>

#include "copybook/decimal_text.h"
#include "copybook/floats.h"

namespace copybook {

namespace {

constexpr unsigned char kEbcdicSpace = 0x40;
constexpr unsigned char kEbcdicPlus = 0x4E;
constexpr unsigned char kEbcdicMinus = 0x60;

// Bytes above `size` are dropped, which is what narrows a two's complement value: -2 in 2 bytes
// gives FF FE.
void PutBigEndian(std::uint64_t value, unsigned char* out, std::size_t size) {
    for (std::size_t i = size; i-- > 0;) {
        out[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

// The digits right-aligned in `width` places, zeros before them.
void Widen(const char* digits, int count, int width, char* out) {
    // Needs count <= width: a negative difference would turn into a huge size_t. A count of 0,
    // which is how zero arrives, gives all zeros.
    std::memset(out, '0', static_cast<std::size_t>(width - count));
    std::memcpy(out + (width - count), digits, static_cast<std::size_t>(count));
}

// For use once None is ruled out, as None would come back as TooManyDecimals.
EncodeProblem FromScale(ScaleProblem problem) {
    return problem == ScaleProblem::TooManyDigits ? EncodeProblem::TooManyDigits : EncodeProblem::TooManyDecimals;
}

// `digits` holds f.digits characters. For three digits, -123 gives F1 F2 D3 with the sign in the
// last byte, or F1 F2 F3 60 with a separate trailing one.
void WriteZoned(const NumberFormat& f, const char* digits, bool negative, unsigned char* out) {
    unsigned char* d = out;
    if (f.sign_separate) {
        const unsigned char sign = negative ? kEbcdicMinus : kEbcdicPlus;
        if (f.sign_leading) {
            *d++ = sign;
        } else {
            out[f.size - 1] = sign;
        }
    }
    for (int i = 0; i < f.digits; ++i) d[i] = static_cast<unsigned char>(0xF0 | (digits[i] - '0'));
    if (f.is_signed && !f.sign_separate) {
        // Replaces the zone of a digit already written, so it has to follow the loop.
        unsigned char& sign = d[f.sign_leading ? 0 : f.digits - 1];
        sign = static_cast<unsigned char>((negative ? 0xD0 : 0xC0) | (sign & 0x0F));
    }
}

void WritePacked(const NumberFormat& f, const char* digits, bool negative, unsigned char* out) {
    // 2 * size - 1 digit nibbles, the sign nibble last.
    const int nibbles = static_cast<int>(2 * f.size - 1);
    for (std::size_t i = 0; i < f.size; ++i) {
        const int high = static_cast<int>(2 * i);
        const int low = high + 1;
        const int high_digit = digits[high] - '0';
        // Only the last byte has low == nibbles: 3 bytes hold 5 digits and then the sign, so
        // -12345 is 12 34 5D.
        const int low_value = low < nibbles ? digits[low] - '0' : (!f.is_signed ? 0xF : negative ? 0xD : 0xC);
        out[i] = static_cast<unsigned char>(high_digit << 4 | low_value);
    }
}

EncodeProblem EncodeBinary(const NumberFormat& f, const DecimalNumber& number, unsigned char* out) {
    char digits[32];
    int count = 0;
    // COMP holds the picture's digits; COMP-5 its storage's whole range.
    const int most = f.kind == Kind::Binary ? f.digits : 20;
    const ScaleProblem scaled = ScaledDigits(number, f.scale, most, digits, count);
    if (scaled != ScaleProblem::None) return FromScale(scaled);
    // Zero has no digits here, so -0 is not negative and an unsigned item takes it.
    const bool negative = number.negative && count != 0;
    if (negative && !f.is_signed) return EncodeProblem::Negative;
    std::uint64_t magnitude = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned digit = static_cast<unsigned>(digits[i] - '0');
        // Tested before multiplying, since 20 digits can pass 2^64 - 1: 18446744073709551615 gets
        // through, one more is refused.
        if (magnitude > (~std::uint64_t{0} - digit) / 10) return EncodeProblem::TooManyDigits;
        magnitude = magnitude * 10 + digit;
    }
    const int bits = static_cast<int>(8 * f.size);
    // Two signed bytes take -32768 to 32767. The 64-bit unsigned limit is spelled out because
    // shifting by 64 is undefined.
    if (f.kind == Kind::NativeBinary) {
        const std::uint64_t limit = f.is_signed ? std::uint64_t{1} << (bits - 1)
                                    : bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        // Signed storage reaches one further below zero than above.
        if (magnitude > limit || (f.is_signed && !negative && magnitude == limit)) return EncodeProblem::TooManyDigits;
    }
    PutBigEndian(negative ? 0 - magnitude : magnitude, out, f.size);
    return EncodeProblem::None;
}

}  // namespace

EncodeProblem EncodeNumber(const NumberFormat& f, const char* text, std::size_t size, unsigned char* out) {
    DecimalNumber number;
    if (!ParseDecimal(text, size, number)) return EncodeProblem::NotANumber;
    switch (f.kind) {
    case Kind::Binary:
    case Kind::NativeBinary:
        return EncodeBinary(f, number, out);
    case Kind::Float:
    case Kind::Double: {
        std::uint64_t bits = 0;
        const bool wide = f.kind == Kind::Double;
        const bool fits = f.ieee ? EncodeIeeeFloat(text, size, wide, bits)
                                 : EncodeHexFloat(number, wide ? kHexDoubleDigits : kHexFloatDigits, bits);
        if (!fits) return EncodeProblem::TooLarge;
        PutBigEndian(bits, out, f.size);
        return EncodeProblem::None;
    }
    default:
        break;
    }
    // An even digit count leaves a packed item a spare leading nibble: 4 digits in 3 bytes are
    // widened to 5, while ScaledDigits is still given 4 as the most.
    const int width = f.kind == Kind::Packed ? static_cast<int>(2 * f.size - 1) : f.digits;
    char scaled[64];
    int count = 0;
    const ScaleProblem problem = ScaledDigits(number, f.scale, f.digits, scaled, count);
    if (problem != ScaleProblem::None) return FromScale(problem);
    const bool negative = number.negative && count != 0;
    if (negative && !f.is_signed) return EncodeProblem::Negative;
    if (count == 0 && f.blank_when_zero) {
        std::memset(out, kEbcdicSpace, f.size);
        return EncodeProblem::None;
    }
    char digits[64];
    Widen(scaled, count, width, digits);
    if (f.kind == Kind::Packed) {
        WritePacked(f, digits, negative, out);
    } else {
        WriteZoned(f, digits, negative, out);
    }
    return EncodeProblem::None;
}

void EncodeZero(const NumberFormat& format, unsigned char* out) {
    // Zero takes the path of any other number, so it has the same bytes as a 0 in the data.
    EncodeNumber(format, "0", 1, out);
}

std::string DescribeProblem(EncodeProblem problem, const NumberFormat& format, const std::string& picture) {
    // An empty picture is taken to mean a floating-point item, which has none to quote.
    const std::string pic = picture.empty() ? std::string(format.kind == Kind::Float ? "COMP-1" : "COMP-2")
                                            : "PIC " + picture;
    switch (problem) {
    case EncodeProblem::NotANumber: return "is not a number";
    case EncodeProblem::TooManyDigits:
        return format.kind == Kind::NativeBinary ? "is beyond what COMP-5 " + pic + " holds in " +
                                                       std::to_string(format.size) + " bytes"
                                                 : "has more digits than " + pic + " holds";
    case EncodeProblem::TooManyDecimals: return "has more decimals than " + pic + " holds";
    case EncodeProblem::Negative: return "is negative, and " + pic + " has no sign";
    case EncodeProblem::TooLarge: return "is beyond the largest value " + pic + " holds";
    case EncodeProblem::None: break;
    }
    return "";
}

}  // namespace copybook
