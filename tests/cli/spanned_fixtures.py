#!/usr/bin/env python3
"""Writes spanned-record (VBS) and print-file fixtures for the CLI tests,
built byte by byte from the record formats' definitions, not by the
converter:

- BDW: 2 bytes big-endian block length (BDW included), 2 zero bytes;
- SDW: 2 bytes big-endian segment length (SDW included), a control byte
  whose two low bits are the segment code (0 whole, 1 first, 2 last,
  3 middle), a zero byte;
- ASA control: the first byte of each record, ' ', '0', '-', '1' or '+'.

Text is kept to letters, digits and spaces, which every EBCDIC code page
(Python's cp500 here) and the converter's table agree on.

usage: spanned_fixtures.py FOLDER
"""
import os
import sys

WHOLE, FIRST, LAST, MIDDLE = 0, 1, 2, 3


def ebcdic(text):
    return text.encode("cp500")


def word(length, control=0):
    return bytes([length >> 8, length & 0xFF, control, 0])


def sdw_segment(code, data):
    return word(len(data) + 4, code) + data


def block(*segments):
    body = b"".join(segments)
    return word(len(body) + 4) + body


def fill_blocks(records, block_size):
    """Cuts each record into segments that fill blocks of block_size bytes:
    a segment starts in a block that has room for its SDW and one data byte
    (an empty record needs only the SDW), else in a new block."""
    blocks, current = [], b""

    def close():
        nonlocal current
        if current:
            blocks.append(word(len(current) + 4) + current)
        current = b""

    for data in records:
        parts = []
        rest = data
        while True:
            room = block_size - 4 - len(current)
            if room < 4 + min(1, len(rest)):
                close()
                room = block_size - 4
            take = min(len(rest), room - 4)
            parts.append(len(current))
            piece, rest = rest[:take], rest[take:]
            last = not rest
            if len(parts) == 1:
                code = WHOLE if last else FIRST
            else:
                code = LAST if last else MIDDLE
            current += sdw_segment(code, piece)
            if last:
                break
    close()
    return b"".join(blocks)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    # Lines of 0 bytes, of exactly one block's data, of several blocks, and
    # in between, for several block sizes. From the start: a block filled
    # by one record, one left with 4 bytes (no room for a segment with
    # data), one left with 5 (room for a segment of one byte).
    for size in (9, 40, 1000, 32760):
        edges = [size - 8, size - 12, 7, size - 24, 3] if size >= 40 else []
        lengths = edges + [0, 1, size - 8, 0, size - 7, 3 * size, 5, size - 9 if size > 9 else 2, 0, 70000]
        texts = [("L%d " % i + "abcdefghij" * (n // 10 + 1))[:n] if n else "" for i, n in enumerate(lengths)]
        write(folder, "lines.%d.txt" % size, "".join(t + "\n" for t in texts).encode("ascii"))
        write(folder, "lines.%d.vbs" % size, fill_blocks([ebcdic(t) for t in texts], size))

    # Segments laid out as writers other than this one may do: blocks not
    # filled, an empty middle segment, a record ending in the block where
    # others begin, and an extended BDW.
    mixed = (
        block(sdw_segment(WHOLE, ebcdic("AB")), sdw_segment(FIRST, ebcdic("CD")))
        + block(sdw_segment(MIDDLE, b""), sdw_segment(MIDDLE, ebcdic("EF")))
        + block(sdw_segment(LAST, ebcdic("G")), sdw_segment(WHOLE, b""), sdw_segment(FIRST, ebcdic("H")))
        + bytes([0x80, 0, 0, 13]) + sdw_segment(LAST, ebcdic("IJKLM"))
    )
    write(folder, "mixed.vbs", mixed)
    write(folder, "mixed.txt", b"AB\nCDEFG\n\nHIJKLM\n")

    # One malformed input for each fault, and the message it must give.
    good = sdw_segment(WHOLE, ebcdic("ok"))
    malformed = {
        "middle-first": (block(good, sdw_segment(MIDDLE, ebcdic("x"))),
                         "segment 2 of block 1 at byte 10: a middle segment with no first segment before it"),
        "last-first": (block(good) + block(sdw_segment(LAST, ebcdic("x"))),
                       "segment 1 of block 2 at byte 14: a last segment with no first segment before it"),
        "never-ends": (block(sdw_segment(FIRST, ebcdic("ab"))) + block(sdw_segment(MIDDLE, ebcdic("c"))),
                       "segment 1 of block 1 at byte 4: the record that this first segment starts has no "
                       "last segment: the file ends first"),
        "first-again": (block(sdw_segment(FIRST, ebcdic("ab")), sdw_segment(FIRST, ebcdic("c"))),
                        "segment 2 of block 1 at byte 10: a first segment comes before the record begun in "
                        "segment 1 of block 1 has its last segment"),
        "whole-inside": (block(sdw_segment(FIRST, ebcdic("ab"))) + block(good),
                         "segment 1 of block 2 at byte 14: a whole record comes before the record begun in "
                         "segment 1 of block 1 has its last segment"),
        "control-bits": (block(good, word(5, 0x41) + ebcdic("x")),
                         "segment 2 of block 1 at byte 10: the SDW's control byte is 0x41: bits other than "
                         "the segment code (the two low bits) are set"),
        "past-block": (block(good) + word(12) + word(20, WHOLE) + ebcdic("abcd"),
                       "segment 1 of block 2 at byte 14: runs past the end of its block: the SDW gives length "
                       "20, and block 2 has 8 bytes left"),
        # Cut inside the second SDW of block 2, inside a segment's data, and
        # a block whose last bytes are too few for an SDW.
        "cut-sdw": (block(good) + word(22) + sdw_segment(FIRST, ebcdic("abcdef")) + word(12, LAST)[:2],
                    "segment 2 of block 2 at byte 24: runs past the end of the file: an SDW takes 4 bytes, "
                    "and the file holds 2"),
        "cut-data": (block(good) + word(16) + sdw_segment(WHOLE, ebcdic("abcdefgh"))[:9],
                     "segment 1 of block 2 at byte 14: runs past the end of the file: the SDW gives length 12, "
                     "and the file holds 9 bytes of it"),
        "block-tail": (block(good) + word(12) + sdw_segment(WHOLE, ebcdic("ab")) + b"\x00\x00",
                       "segment 2 of block 2 at byte 20: runs past the end of its block: an SDW takes 4 bytes, "
                       "and block 2 has 2 left"),
    }
    for name, (data, message) in malformed.items():
        write(folder, "bad-%s.vbs" % name, data)
        write(folder, "bad-%s.message" % name, message.encode("ascii"))

    # A report of 133-byte FBA records: a title on each page, a heading
    # after a blank line, lines single, double and triple spaced, and an
    # underline overprinted.
    controls_and_text = []
    for page in range(1, 4):
        controls_and_text += [("1", "REPORT PAGE %d" % page), ("0", "ITEM   AMOUNT"), ("+", "____")]
        for row in range(1, 6):
            controls_and_text.append((" " if row % 3 else "-", "ITEM%d  %d" % (row, row * page * 100)))
    fba = b"".join(ebcdic((control + text).ljust(133)) for control, text in controls_and_text)
    write(folder, "report.fba", fba)
    separators = {" ": "\n", "0": "\n\n", "-": "\n\n\n", "1": "\n\f", "+": "\r"}
    first = {" ": "", "0": "\n", "-": "\n\n", "1": "\f", "+": ""}
    text = ""
    for i, (control, line) in enumerate(controls_and_text):
        text += (first if i == 0 else separators)[control] + line
    write(folder, "report.txt", (text + "\n").encode("ascii"))


if __name__ == "__main__":
    main()
