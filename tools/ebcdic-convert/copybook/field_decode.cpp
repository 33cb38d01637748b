/*
 * Turns the raw big-endian or EBCDIC bytes of one numeric item into decimal text, and explains in
 * words why bytes were refused. NumberFormatOf first flattens an Item into the NumberFormat that
 * the other functions take. DecodeNumber then picks a decoder by kind, which writes at out and
 * moves it past the text only when the result is Value. The caller must provide the room
 * NumberTextBound gives, since no decoder checks it. DecodeCount reuses that path for whole
 * counts, and DescribeInvalid retraces the zoned and packed checks, so a changed rule has to
 * change in both places.
 */
#include "copybook/field_decode.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "copybook/floats.h"

namespace copybook {

namespace {

constexpr unsigned char kEbcdicSpace = 0x40;
constexpr unsigned char kEbcdicPlus = 0x4E;
constexpr unsigned char kEbcdicMinus = 0x60;
// Lies outside 0 to 9, so it can share the table with real digits.
constexpr unsigned char kNoDigit = 0xFF;

// The digit of a zoned byte F0 to F9; kNoDigit for any other.
constexpr std::array<unsigned char, 256> kZonedDigit = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = (b >> 4) == 0xF && (b & 0xF) <= 9 ? b & 0xF : kNoDigit;
    return table;
}();

// The sign a zone or a sign nibble gives: 1 positive (A, C, E, F), -1
// negative (B, D), 0 none (0 to 9).
constexpr int SignOf(int nibble) {
    if (nibble == 0xB || nibble == 0xD) return -1;
    return nibble >= 0xA ? 1 : 0;
}

// Whether both nibbles of a packed byte are digits.
constexpr std::array<bool, 256> kPackedPair = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = (b >> 4) <= 9 && (b & 0xF) <= 9;
    return table;
}();

bool AllBytes(const unsigned char* bytes, std::size_t size, unsigned char value) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

// Spaces or low-values filling a decimal item: no value.
bool IsEmptyDecimal(const unsigned char* bytes, std::size_t size) {
    // Reads bytes[0] before any size test, so an item must be at least one byte long.
    return (bytes[0] == kEbcdicSpace || bytes[0] == 0) && AllBytes(bytes, size, bytes[0]);
}

// Holds eight bytes at most; with more, the leading ones would be shifted out.
std::uint64_t BigEndian(const unsigned char* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

// A sign is either a byte of its own or the zone of the first or last digit. In a signed item with
// a trailing sign, F1 F2 D3 gives the digits 123 and negative; in an unsigned item D3 is Invalid,
// as each zone must then be F.
FieldStatus DecodeZoned(const NumberFormat& f, const unsigned char* bytes, char*& out) {
    if (IsEmptyDecimal(bytes, f.size)) {
        // Only spaces stand for zero under blank_when_zero; low-values stay Null even there.
        if (!f.blank_when_zero || bytes[0] != kEbcdicSpace) return FieldStatus::Null;
        out = WriteDecimal(out, "0", 1, f.scale, false);
        return FieldStatus::Value;
    }
    const unsigned char* d = bytes;
    bool negative = false;
    int sign_at = -1;
    if (f.sign_separate) {
        const unsigned char sign = f.sign_leading ? bytes[0] : bytes[f.size - 1];
        if (sign == kEbcdicMinus) {
            negative = true;
        } else if (sign != kEbcdicPlus) {
            return FieldStatus::Invalid;
        }
        // Steps over the sign byte so that d[0] is the first digit.
        if (f.sign_leading) ++d;
    } else if (f.is_signed) {
        sign_at = f.sign_leading ? 0 : f.digits - 1;
    }
    char digits[64];
    for (int i = 0; i < f.digits; ++i) {
        // For a sign zone such as D3 the table gives kNoDigit, so the digit at sign_at is taken
        // again from the low nibble below.
        unsigned char digit = kZonedDigit[d[i]];
        if (i == sign_at) {
            const int sign = SignOf(d[i] >> 4);
            if (sign == 0 || (d[i] & 0xF) > 9) return FieldStatus::Invalid;
            negative = sign < 0;
            digit = d[i] & 0xF;
        } else if (digit == kNoDigit) {
            return FieldStatus::Invalid;
        }
        digits[i] = static_cast<char>('0' + digit);
    }
    out = WriteDecimal(out, digits, f.digits, f.scale, negative);
    return FieldStatus::Value;
}

// The two characters of each value 00 to 99, found at twice the value: 42 is at 84 and 85.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Two digits to a byte, but the last holds one digit and the sign: 12 34 5D is -12345. The digit
// count comes from the size, 2 * size - 1, not from f.digits, so a leading pad nibble is written
// as a digit too. The buffer of 64 limits size to 32.
FieldStatus DecodePacked(const NumberFormat& f, const unsigned char* bytes, char*& out) {
    if (IsEmptyDecimal(bytes, f.size)) return FieldStatus::Null;
    const std::size_t last = f.size - 1;
    char digits[64];
    for (std::size_t i = 0; i < last; ++i) {
        const unsigned char b = bytes[i];
        if (!kPackedPair[b]) return FieldStatus::Invalid;
        const int value = (b >> 4) * 10 + (b & 0xF);
        digits[2 * i] = kDigitPairs[2 * value];
        digits[2 * i + 1] = kDigitPairs[2 * value + 1];
    }
    const unsigned char tail = bytes[last];
    const int sign = SignOf(tail & 0xF);
    // A sign nibble of F passes as positive; B or D passes only in a signed item.
    if ((tail >> 4) > 9 || sign == 0 || (sign < 0 && !f.is_signed)) return FieldStatus::Invalid;
    digits[2 * last] = static_cast<char>('0' + (tail >> 4));
    out = WriteDecimal(out, digits, static_cast<int>(2 * last + 1), f.scale, sign < 0);
    return FieldStatus::Value;
}

FieldStatus DecodeBinary(const NumberFormat& f, const unsigned char* bytes, char*& out) {
    std::uint64_t value = BigEndian(bytes, f.size);
    bool negative = false;
    if (f.is_signed && (bytes[0] & 0x80) != 0) {
        negative = true;
        // Extends the sign to 64 bits: FF FE becomes 2^64 - 2, and the negation below makes it 2.
        // Eight bytes need no extension, and a shift by 64 would be undefined.
        if (f.size < 8) value |= ~std::uint64_t{0} << (8 * f.size);
        value = 0 - value;  // the magnitude, 2^63 for the smallest
    }
    char digits[24];
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    out = WriteDecimal(out, digits, count, f.scale, negative);
    return FieldStatus::Value;
}

FieldStatus DecodeFloat(const NumberFormat& f, const unsigned char* bytes, char*& out) {
    const std::uint64_t bits = BigEndian(bytes, f.size);
    // Hexadecimal floats have no Invalid case here; only the IEEE branch can fail.
    if (!f.ieee) {
        out = WriteHexFloat(out, bits, f.kind == Kind::Float ? kHexFloatDigits : kHexDoubleDigits);
        return FieldStatus::Value;
    }
    char* end = WriteIeeeFloat(out, bits, f.kind == Kind::Double);
    // Tested before out is assigned, so a failure leaves the caller's pointer usable.
    if (end == nullptr) return FieldStatus::Invalid;
    out = end;
    return FieldStatus::Value;
}

}  // namespace

NumberFormat NumberFormatOf(const Item& item, FloatFormat floats) {
    NumberFormat format;
    format.kind = item.kind;
    format.is_signed = item.is_signed;
    format.sign_leading = item.sign_leading;
    format.sign_separate = item.sign_separate;
    format.blank_when_zero = item.blank_when_zero;
    format.ieee = floats == FloatFormat::Ieee;
    format.size = static_cast<std::uint32_t>(item.size);
    format.digits = item.digits;
    format.scale = item.scale;
    return format;
}

std::size_t NumberTextBound(const NumberFormat& format) {
    switch (format.kind) {
    case Kind::Float:
    case Kind::Double:
        return kFloatTextBound;
    case Kind::Binary:
    case Kind::NativeBinary:
        // 20 digits is the longest a 64-bit unsigned value can be, whatever the item's picture
        // says.
        return DecimalTextBound(20, format.scale);
    case Kind::Packed:
        return DecimalTextBound(static_cast<int>(2 * format.size - 1), format.scale);
    default:
        return DecimalTextBound(format.digits, format.scale);
    }
}

FieldStatus DecodeNumber(const NumberFormat& format, const unsigned char* bytes, char*& out) {
    switch (format.kind) {
    case Kind::Zoned: return DecodeZoned(format, bytes, out);
    case Kind::Packed: return DecodePacked(format, bytes, out);
    case Kind::Binary:
    case Kind::NativeBinary: return DecodeBinary(format, bytes, out);
    default: return DecodeFloat(format, bytes, out);
    }
}

// Accepts whole numbers from 0 to 2147483647. Null, Invalid, negative and floating items give
// false, and count is then left unchanged.
bool DecodeCount(const NumberFormat& format, const unsigned char* bytes, std::int64_t& count) {
    char text[96];
    char* end = text;
    if (format.kind == Kind::Float || format.kind == Kind::Double) return false;
    if (DecodeNumber(format, bytes, end) != FieldStatus::Value || text[0] == '-') return false;
    std::uint64_t value = 0;
    const std::from_chars_result read = std::from_chars(text, end, value);
    // Text with anything after the leading digits, such as a decimal point, stops the read before
    // end and is refused.
    if (read.ec != std::errc() || read.ptr != end || value > 0x7FFFFFFF) return false;
    count = static_cast<std::int64_t>(value);
    return true;
}

std::string HexBytes(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// Meant for bytes DecodeNumber found Invalid. It does not test for empty items: a zoned field of
// spaces would be described as having zone 4.
std::string DescribeInvalid(const NumberFormat& f, const unsigned char* bytes) {
    char hex[8];
    const auto nibble = [&](int value) {
        std::snprintf(hex, sizeof hex, "%X", value);
        return std::string(hex);
    };
    if (f.kind == Kind::Zoned) {
        const unsigned char* d = bytes;
        if (f.sign_separate) {
            const unsigned char sign = f.sign_leading ? bytes[0] : bytes[f.size - 1];
            if (sign != kEbcdicPlus && sign != kEbcdicMinus) {
                return "the sign byte " + HexBytes(&sign, 1) + " is neither + (4E) nor - (60)";
            }
            if (f.sign_leading) ++d;
        }
        const int sign_at = f.is_signed && !f.sign_separate ? (f.sign_leading ? 0 : f.digits - 1) : -1;
        for (int i = 0; i < f.digits; ++i) {
            // The digit nibble is tested before the zone, so a byte wrong in both, such as 4B, is
            // reported as holding no digit.
            if ((d[i] & 0xF) > 9) return "byte " + HexBytes(d + i, 1) + " holds no digit";
            if (i == sign_at) {
                if (SignOf(d[i] >> 4) == 0) return "the sign zone " + nibble(d[i] >> 4) + " is not C, A, E, F, D or B";
            } else if ((d[i] >> 4) != 0xF) {
                return "byte " + HexBytes(d + i, 1) + " has zone " + nibble(d[i] >> 4) + ", not F";
            }
        }
    } else if (f.kind == Kind::Packed) {
        for (std::size_t i = 0; i + 1 < f.size; ++i) {
            if ((bytes[i] >> 4) > 9) return "nibble " + nibble(bytes[i] >> 4) + " is not a digit";
            if ((bytes[i] & 0xF) > 9) return "nibble " + nibble(bytes[i] & 0xF) + " is not a digit";
        }
        const unsigned char tail = bytes[f.size - 1];
        if ((tail >> 4) > 9) return "nibble " + nibble(tail >> 4) + " is not a digit";
        const int sign = SignOf(tail & 0xF);
        if (sign == 0) return "the sign nibble " + nibble(tail & 0xF) + " is not C, A, E, F, D or B";
        // Needs no look at is_signed, because DecodePacked refuses a negative sign only in an
        // unsigned item.
        if (sign < 0) return "the sign nibble " + nibble(tail & 0xF) + " is negative in an unsigned item";
    } else if (f.kind == Kind::Float || f.kind == Kind::Double) {
        return "an IEEE infinity or NaN, which has no number";
    }
    // Reached by binary items, which DecodeBinary never refuses, and by zoned or packed bytes that
    // pass the checks above.
    return "not a value";
}

}  // namespace copybook
