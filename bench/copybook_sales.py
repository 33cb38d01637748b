#!/usr/bin/env python3
"""Writes the sales copybook the benchmark reads (170 bytes a record: text,
zoned, packed and binary items) and COUNT of its records, built from IBM's
storage formats: 10,000 distinct records, repeated.

usage: copybook_sales.py BOOK DATA COUNT"""

import random
import sys

BOOK = """\
       01  SALE-RECORD.
           05  SALE-ID             PIC 9(10).
           05  SALE-DATE           PIC 9(8).
           05  STORE-CODE          PIC X(6).
           05  CUSTOMER-NAME       PIC X(30).
           05  PRODUCT-DESC        PIC X(40).
           05  QUANTITY            PIC S9(7) COMP-3.
           05  UNIT-PRICE          PIC S9(7)V99 COMP-3.
           05  SALE-TOTAL          PIC S9(11)V99 COMP-3.
           05  DISCOUNT-PCT        PIC S9(3)V99.
           05  TAX-AMOUNT          PIC S9(9)V99 COMP.
           05  LOYALTY-POINTS      PIC 9(9) COMP.
           05  REGION              PIC S9(4) COMP.
           05  STATUS-CODE         PIC X(2).
           05  NOTES               PIC X(38).
           05  FILLER              PIC X(1).
"""

WORDS = "ALPHA BETA GAMMA DELTA STORE NORTH SOUTH WIDGET GADGET PLAIN SMALL LARGE BLUE RED".split()


def text(r, size):
    words = " ".join(r.choice(WORDS) for _ in range(r.randrange(1, 6)))[: r.randrange(size + 1)]
    return words.ljust(size).encode("cp037")


def zoned(value, digits, signed=False):
    """A digit a byte, F0 to F9; a signed item's sign in the last zone."""
    text = str(abs(value)).rjust(digits, "0")
    data = bytearray(0xF0 | int(d) for d in text)
    if signed:
        data[-1] = (0xD0 if value < 0 else 0xC0) | (data[-1] & 0x0F)
    return bytes(data)


def packed(value, digits):
    """Two digits a byte, the sign nibble last: C positive, D negative."""
    nibbles = [int(d) for d in str(abs(value)).rjust(digits | 1, "0")] + [0xD if value < 0 else 0xC]
    return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def binary(value, size, signed=True):
    return value.to_bytes(size, "big", signed=signed)


def record(r):
    data = (zoned(r.randrange(10 ** 10), 10) + zoned(r.randrange(20200101, 20271231), 8) + text(r, 6) +
            text(r, 30) + text(r, 40) + packed(r.randrange(-10 ** 7 + 1, 10 ** 7), 7) +
            packed(r.randrange(-10 ** 9 + 1, 10 ** 9), 9) + packed(r.randrange(-10 ** 13 + 1, 10 ** 13), 13) +
            zoned(r.randrange(-10 ** 5 + 1, 10 ** 5), 5, signed=True) +
            binary(r.randrange(-10 ** 11 + 1, 10 ** 11), 8) + binary(r.randrange(10 ** 9), 4, signed=False) +
            binary(r.randrange(-9999, 10000), 2) + text(r, 2) + text(r, 38) + b"\x40")
    assert len(data) == 170
    return data


def main():
    book, data, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(book, "w") as file:
        file.write(BOOK)
    r = random.Random(170)
    pattern = b"".join(record(r) for _ in range(10000))
    with open(data, "wb") as file:
        for _ in range(count // 10000):
            file.write(pattern)
        file.write(pattern[: (count % 10000) * 170])


if __name__ == "__main__":
    main()
