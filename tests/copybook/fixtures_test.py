#!/usr/bin/env python3
"""Records of the fixture copybooks, built by fixture_records.py from IBM's
storage formats, through ebcdic-convert --copybook: every value decoded
exactly, each hexadecimal float reading back to its bits, and records to
JSON Lines to records and records to CSV to records byte for byte.

Usage: fixtures_test.py PROGRAM FIXTURES WORK [EMULATOR...]"""

import csv
import io
import json
import os
import random
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture_records as fx  # noqa: E402
import ibm_storage as ibm  # noqa: E402
from program_run import convert  # noqa: E402


def rdw(record):
    return (len(record) + 4).to_bytes(2, "big") + b"\0\0" + record


def compare(expected, got, path, failures):
    if isinstance(expected, fx.Float):
        size = len(expected.data)
        if not isinstance(got, Decimal) or ibm.hex_float(got, size) != expected.data:
            failures.append(f"{path}: {got} does not read back to {expected.data.hex().upper()}")
    elif isinstance(expected, dict):
        if not isinstance(got, dict) or list(got) != list(expected):
            failures.append(f"{path}: keys {list(got) if isinstance(got, dict) else got} for {list(expected)}")
            return
        for key in expected:
            compare(expected[key], got[key], f"{path}.{key}", failures)
    elif isinstance(expected, list):
        if not isinstance(got, list) or len(got) != len(expected):
            failures.append(f"{path}: {got} for {expected}")
            return
        for i, (e, g) in enumerate(zip(expected, got)):
            compare(e, g, f"{path}[{i}]", failures)
    elif expected != got or type(expected) is not type(got):
        failures.append(f"{path}: {got!r} for {expected!r}")


def main():
    # The program runs in the work folder: paths that hold from there.
    program, fixtures, work = (os.path.abspath(argument) for argument in sys.argv[1:4])
    emulator = sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    r = random.Random(24)

    def run(direction, path, text_format, options, data):
        return convert(emulator + [program, direction, "--copybook", path, "--format", text_format] + options,
                       data, work)

    # The batch's CSV takes one layout: the details, named first.
    details_first = "HDR-TYPE=D:BATCH-DETAIL,H:BATCH-HEADER,T:BATCH-TRAILER"
    cases = [
        ("customer.cpy", [], None),
        ("orders.cpy", ["--records", "variable"], None),
        ("batch.cpy", ["--records", "variable", "--record-type", fx.BATCH_TYPES], "BATCH-DETAIL"),
    ]
    failures = []
    checked = 0
    for book, options, csv_layout in cases:
        records = fx.records_of(book, r, 200)
        framed = "variable" in options
        path = os.path.join(fixtures, book)
        data = b"".join(rdw(d) if framed else d for d, _ in records)
        lines = run("--to-ascii", path, "jsonl", options, data)
        decoded = [json.loads(line, parse_float=Decimal, parse_int=Decimal) for line in lines.decode().splitlines()]
        if len(decoded) != len(records):
            failures.append(f"{book}: {len(decoded)} lines for {len(records)} records")
        for i, ((_, expected), got) in enumerate(zip(records, decoded)):
            compare(expected, got, f"{book} record {i + 1}", failures)
        checked += len(records)
        if run("--to-ebcdic", path, "jsonl", options, lines) != data:
            failures.append(f"{book}: records -> JSON Lines -> records differ")
        csv_options = options
        csv_records = records
        if csv_layout is not None:
            csv_options = ["--records", "variable", "--record-type", details_first]
            csv_records = [(d, e) for d, e in records if csv_layout in e]
        csv_data = b"".join(rdw(d) if framed else d for d, _ in csv_records)
        rows = run("--to-ascii", path, "csv", csv_options, data)
        table = list(csv.reader(io.StringIO(rows.decode(), newline="")))
        if len(table) != 1 + len(csv_records):
            failures.append(f"{book}: {len(table)} CSV rows for {len(csv_records)} records")
        if len(set(table[0])) != len(table[0]) or any(len(row) != len(table[0]) for row in table):
            failures.append(f"{book}: CSV header or rows of unequal width")
        if run("--to-ebcdic", path, "csv", csv_options, rows) != csv_data:
            failures.append(f"{book}: records -> CSV -> records differ")
    for failure in failures[:20]:
        print(failure)
    print(f"{checked} fixture records checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
