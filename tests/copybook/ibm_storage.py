"""IBM's storage formats, written from their published descriptions (z/OS
Principles of Operation and the Enterprise COBOL Programming Guide), for
building fixture records without the converter: EBCDIC text (code page
037), zoned and packed decimal, big-endian binary and hexadecimal floating
point."""

from decimal import Decimal
from fractions import Fraction

SPACE = 0x40


def text(value, length):
    """Text padded with spaces to its field."""
    data = value.encode("cp037")
    assert len(data) <= length, value
    return data + bytes([SPACE]) * (length - len(data))


def _digits(value, digits, scale):
    scaled = Decimal(value).scaleb(scale)
    assert scaled == scaled.to_integral_value(), (value, scale)
    number = int(scaled)
    text_digits = str(abs(number)).rjust(digits, "0")
    assert len(text_digits) <= digits, (value, digits)
    return number < 0, text_digits


def zoned(value, digits, scale=0, signed=False, leading=False, separate=False):
    """A digit a byte, F0 to F9; the sign in the last (or first) byte's
    zone, C or D, or a '+' (4E) or '-' (60) byte of its own."""
    negative, number = _digits(value, digits, scale)
    assert signed or not negative
    data = bytearray(0xF0 | int(c) for c in number)
    if signed and separate:
        sign = 0x60 if negative else 0x4E
        return bytes([sign]) + bytes(data) if leading else bytes(data) + bytes([sign])
    if signed:
        at = 0 if leading else len(data) - 1
        data[at] = (0xD0 if negative else 0xC0) | (data[at] & 0x0F)
    return bytes(data)


def packed(value, digits, scale=0, signed=True):
    """Two digits a byte, the sign nibble last: C positive, D negative, F
    for an unsigned item."""
    negative, number = _digits(value, digits, scale)
    nibbles = [int(c) for c in number.rjust(digits // 2 * 2 + 1, "0")]
    nibbles.append(0xD if negative else 0xC if signed else 0xF)
    return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def binary(value, size, scale=0, signed=True):
    """Big-endian two's complement."""
    _, number = _digits(value, 18 if size == 8 else 9 if size == 4 else 4, scale)
    integer = int(Decimal(value).scaleb(scale))
    return integer.to_bytes(size, "big", signed=signed)


def hex_float(value, size):
    """IBM hexadecimal floating point: a sign bit, a 7-bit exponent of 16
    in excess 64, a fraction of 6 (COMP-1) or 14 (COMP-2) hexadecimal
    digits, normalized, rounded to the nearest (ties to even)."""
    digits = 6 if size == 4 else 14
    exact = Fraction(Decimal(value))
    sign = 1 if exact < 0 else 0
    exact = abs(exact)
    if exact == 0:
        return bytes(size)
    exponent = 0
    while exact >= Fraction(16) ** exponent:
        exponent += 1
    while exact < Fraction(16) ** (exponent - 1):
        exponent -= 1
    scaled = exact / Fraction(16) ** (exponent - digits)
    fraction = scaled.numerator // scaled.denominator
    rest = scaled - fraction
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and fraction % 2 == 1):
        fraction += 1
    if fraction == 16 ** digits:
        fraction //= 16
        exponent += 1
    characteristic = exponent + 64
    assert 0 <= characteristic <= 127, value
    bits = sign << (size * 8 - 1) | characteristic << (4 * digits) | fraction
    return bits.to_bytes(size, "big")
