#!/usr/bin/env python3
"""Writes data files of the fixture copybooks for the --copybook CLI tests,
built byte by byte, not by the converter: the records from IBM's storage
formats (tests/copybook/fixture_records.py), framed from the record
formats' definitions:

- fixed: the records back to back;
- variable (RDW): 2 bytes big-endian length (RDW included), 2 zero bytes,
  the record;
- blocked: records with RDWs in blocks behind a BDW (2 bytes big-endian
  block length, BDW included, 2 zero bytes); a block holds records while
  the next one fits in the block size;
- spanned: segments behind SDWs that fill the blocks (spanned_fixtures.py).

For each copybook BOOK (customer, orders, batch) it writes BOOK.jsonl, the
JSON Lines that the records must give, and BOOK.FORMAT for each format the
copybook's records take: .fixed, .variable, .blocked (blocks of
BLOCKED_SIZE bytes) and .spanned (blocks of SPANNED_SIZE bytes). For the
batch, batch-details.FORMAT holds its details alone, which is what its CSV
writes back, and batch-details.csv the CSV of those details: a header row
of the items' names, then each record's values, quoted where RFC 4180
needs it, each row ending with CR LF.

usage: copybook_fixtures.py FOLDER
"""
import csv
import io
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "copybook"))
import fixture_records as fx  # noqa: E402
from spanned_fixtures import fill_blocks, word  # noqa: E402

BLOCKED_SIZE = 1000
SPANNED_SIZE = 150


def variable(records):
    return b"".join(word(len(record) + 4) + record for record in records)


def blocked(records, size):
    blocks, current = [], b""
    for record in records:
        framed = word(len(record) + 4) + record
        if current and 4 + len(current) + len(framed) > size:
            blocks.append(word(len(current) + 4) + current)
            current = b""
        current += framed
    if current:
        blocks.append(word(len(current) + 4) + current)
    return b"".join(blocks)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def write_formats(folder, stem, records, fixed):
    if fixed:
        write(folder, stem + ".fixed", b"".join(records))
    write(folder, stem + ".variable", variable(records))
    write(folder, stem + ".blocked", blocked(records, BLOCKED_SIZE))
    write(folder, stem + ".spanned", fill_blocks(records, SPANNED_SIZE))


def details_csv(records):
    rows = [[fx.json_line(item) if not isinstance(item, str) else item for item in value.values()]
            for value in records]
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\r\n")
    writer.writerow(records[0].keys())
    writer.writerows(rows)
    return text.getvalue().encode()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    r = random.Random(2024)
    for book in fx.BOOKS:
        stem = book.split(".")[0]
        records = fx.records_of(book, r, 20, short_floats=True)
        write(folder, stem + ".jsonl", "".join(fx.json_line(value) + "\n" for _, value in records).encode())
        write_formats(folder, stem, [data for data, _ in records], book == "customer.cpy")
        if book == "batch.cpy":
            details = [(data, value["BATCH-DETAIL"]) for data, value in records if "BATCH-DETAIL" in value]
            write_formats(folder, "batch-details", [data for data, _ in details], False)
            write(folder, "batch-details.csv", details_csv([value for _, value in details]))


if __name__ == "__main__":
    main()
