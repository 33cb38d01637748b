#!/usr/bin/env python3
"""The copybook library against GnuCOBOL (cobc -std=ibm), an independent
COBOL implementation, on the fixture copybooks:
- every named item's offset and length, as the compiler gives them
  (addresses relative to the record, FUNCTION LENGTH), SYNCHRONIZED
  included;
- packed decimal and binary storage that GnuCOBOL writes, read by the
  library;
- the same kinds of storage that the library writes, read back by
  GnuCOBOL.
GnuCOBOL's COMP-5 is little-endian and its COMP-1 and COMP-2 are IEEE, so
those are left out of the storage checks, and its text and zoned decimal
are ASCII. Where GnuCOBOL lays out SYNCHRONIZED items otherwise than IBM's
compiler (it does not carry SYNCHRONIZED on an 01 down to the items, puts a
group's leading slack bytes inside the group and aligns 8-byte binary on 8
bytes), the fixtures keep out of the way: their items are synchronized one
by one. Exits 77 where cobc is missing.

Usage: gnucobol_test.py TOOL FIXTURES WORK"""

import json
import os
import random
import shutil
import subprocess
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_files import run_tool  # noqa: E402

FIXTURES = ("customer.cpy", "orders.cpy", "batch.cpy")
# The records whose storage is checked, by copybook: their packed and
# binary items outside tables.
STORAGE = (("customer.cpy", "CUSTOMER-MASTER"), ("batch.cpy", "BATCH-DETAIL"), ("batch.cpy", "BATCH-TRAILER"))


class Item:
    def __init__(self, line):
        fields = line.split("\t")
        self.path, self.offset, self.size, self.kind = fields[0], int(fields[1]), int(fields[2]), fields[3]
        self.digits, self.scale, self.counts, self.reference = int(fields[4]), int(fields[5]), int(fields[6]), fields[7]
        self.record = self.path.split(".")[0]


def cobol_lines(words, indent=11):
    """Words wrapped into fixed-format lines of at most 72 columns."""
    lines, line = [], " " * indent
    for word in words.split(" "):
        if len(line) + 1 + len(word) > 72 and line.strip():
            lines.append(line)
            line = " " * (indent + 4)
        line += ("" if line.endswith(" ") else " ") + word
    lines.append(line)
    return "\n".join(lines) + "\n"


def program(name, files, working, procedure, copybook):
    source = "       IDENTIFICATION DIVISION.\n"
    source += f"       PROGRAM-ID. {name}.\n"
    if files:
        source += "       ENVIRONMENT DIVISION.\n       INPUT-OUTPUT SECTION.\n       FILE-CONTROL.\n"
        for file_name, path, _ in files:
            source += f"           SELECT {file_name} ASSIGN TO \"{path}\"\n"
            source += "               ORGANIZATION IS SEQUENTIAL.\n"
    source += "       DATA DIVISION.\n"
    if files:
        source += "       FILE SECTION.\n"
        for file_name, _, size in files:
            source += f"       FD  {file_name}.\n       01  {file_name}-REC PIC X({size}).\n"
    source += "       WORKING-STORAGE SECTION.\n" + working
    source += f"       COPY \"{copybook}\".\n"
    source += "       PROCEDURE DIVISION.\n" + procedure + "           GOBACK.\n"
    return source


def build(work, name, source, fixtures):
    path = os.path.join(work, name.lower() + ".cbl")
    with open(path, "w") as out:
        out.write(source)
    executable = os.path.join(work, name.lower())
    result = subprocess.run(["cobc", "-x", "-std=ibm", "-I", fixtures, "-o", executable, path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"cobc {path}:\n{result.stderr}")
    return executable


def run(command, work, data=None):
    """The command's output, or for copybook_tool's decode and encode what
    it makes of `data`."""
    if data is not None:
        return run_tool(command, data, work)
    result = subprocess.run(command, cwd=work, capture_output=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def check_layouts(tool, fixtures, work, failures):
    pointers = ("       01  BASE-P USAGE POINTER.\n"
                "       01  BASE-N REDEFINES BASE-P PIC S9(18) COMP-5.\n"
                "       01  ITEM-P USAGE POINTER.\n"
                "       01  ITEM-N REDEFINES ITEM-P PIC S9(18) COMP-5.\n"
                "       01  OFFSET-D PIC 9(9).\n"
                "       01  LENGTH-D PIC 9(9).\n")
    checked = 0
    for book in FIXTURES:
        items = [Item(line) for line in run([tool, "items", os.path.join(fixtures, book)], work).decode().splitlines()]
        procedure = ""
        # Tables at their largest, so that the records' lengths are too.
        for item in items:
            if item.counts:
                procedure += cobol_lines(f"MOVE {item.counts} TO {item.reference}")
        for item in items:
            procedure += cobol_lines(f"SET BASE-P TO ADDRESS OF {item.record}")
            procedure += cobol_lines(f"SET ITEM-P TO ADDRESS OF {item.reference}")
            procedure += cobol_lines("COMPUTE OFFSET-D = ITEM-N - BASE-N")
            procedure += cobol_lines(f"MOVE FUNCTION LENGTH ( {item.reference} ) TO LENGTH-D")
            procedure += cobol_lines("DISPLAY OFFSET-D \" \" LENGTH-D")
        name = "LAYOUT" + book.split(".")[0].upper()[:6]
        output = run([build(work, name, program(name, [], pointers, procedure, book), fixtures)], work).decode()
        for item, line in zip(items, output.splitlines()):
            offset, length = (int(field) for field in line.split())
            if (offset, length) != (item.offset, item.size):
                failures.append(f"{book} {item.path}: offset {item.offset} length {item.size}, "
                                f"GnuCOBOL {offset} {length}")
            checked += 1
        if len(output.splitlines()) != len(items):
            failures.append(f"{book}: {len(output.splitlines())} lines from GnuCOBOL for {len(items)} items")
    return checked


def storage_items(tool, fixtures, work, book, record):
    items = [Item(line) for line in run([tool, "items", os.path.join(fixtures, book)], work).decode().splitlines()]
    return [item for item in items if item.record == record and item.kind in ("packed", "binary")
            and "(" not in item.reference], max(item.size for item in items if item.path == record)


def random_value(r, item):
    # Binary holds what its picture does; packed also its pad digit.
    signed = r.random() < 0.5
    limit = 10 ** item.digits
    value = r.randrange(-limit + 1, limit) if signed else r.randrange(limit)
    return Decimal(value).scaleb(-item.scale)


def signed_items(tool, fixtures, work, book):
    """The items whose picture has S, from the layout listing."""
    listing = run([tool, "layout", os.path.join(fixtures, book)], work).decode()
    return {line.split()[1] for line in listing.splitlines()[1:] if ", signed" in line}


def value_at(line, item):
    node = line
    for key in item.path.split(".")[1:]:
        node = node[key]
    return node


def check_storage(tool, fixtures, work, failures):
    r = random.Random(77)
    checked = 0
    for book, record in STORAGE:
        items, size = storage_items(tool, fixtures, work, book, record)
        signed = signed_items(tool, fixtures, work, book)
        values = []
        for _ in range(25):
            row = {}
            for item in items:
                value = random_value(r, item)
                if item.path.split(".")[-1] not in signed:
                    value = abs(value)
                row[item.path] = value
            values.append(row)
        # GnuCOBOL writes the values; the library reads them.
        procedure = "           OPEN OUTPUT OUT-FILE\n"
        for row in values:
            procedure += cobol_lines(f"INITIALIZE {record}")
            for item in items:
                procedure += cobol_lines(f"MOVE {row[item.path]} TO {item.reference}")
            procedure += cobol_lines(f"WRITE OUT-FILE-REC FROM {record}")
        procedure += "           CLOSE OUT-FILE\n"
        name = "WRITE" + record.replace("-", "")[:10]
        out = record.lower() + ".gnucobol"
        run([build(work, name, program(name, [("OUT-FILE", out, size)], "", procedure, book), fixtures)], work)
        with open(os.path.join(work, out), "rb") as data:
            written = data.read()
        lines = run([tool, "decode", os.path.join(fixtures, book), "jsonl", "--record-type", record, "--invalid", "null"],
                    work, written).decode().splitlines()
        if len(lines) != len(values):
            failures.append(f"{record}: {len(lines)} records read from GnuCOBOL's {len(values)}")
        for row, line in zip(values, lines):
            decoded = json.loads(line, parse_float=Decimal, parse_int=Decimal)
            for item in items:
                got = value_at(decoded, item)
                if got != row[item.path]:
                    failures.append(f"{item.path}: GnuCOBOL wrote {row[item.path]}, the library read {got}")
                checked += 1
        # The library writes the values; GnuCOBOL reads them back.
        lines = []
        for row in values:
            pieces = []
            for item in items:
                keys = item.path.split(".")[1:]
                pieces.append((keys, str(row[item.path])))
            lines.append(nested_json(pieces))
        records = run([tool, "encode", os.path.join(fixtures, book), "jsonl", "--record-type", record], work,
                      "".join(lines).encode())
        source_in = os.path.join(work, record.lower() + ".library")
        with open(source_in, "wb") as data:
            data.write(records)
        procedure = "           OPEN INPUT IN-FILE\n"
        for _ in values:
            procedure += cobol_lines(f"READ IN-FILE INTO {record}")
            for item in items:
                procedure += cobol_lines(f"DISPLAY {item.reference}")
        procedure += "           CLOSE IN-FILE\n"
        name = "READ" + record.replace("-", "")[:10]
        output = run([build(work, name, program(name, [("IN-FILE", os.path.basename(source_in), size)], "", procedure,
                                                 book), fixtures)], work).decode().split()
        expected = [(item, row[item.path]) for row in values for item in items]
        if len(output) != len(expected):
            failures.append(f"{record}: GnuCOBOL displayed {len(output)} values for {len(expected)}")
        for (item, value), shown in zip(expected, output):
            got = Decimal(int(shown)).scaleb(-item.scale)
            if got != value:
                failures.append(f"{item.path}: the library wrote {value}, GnuCOBOL read {got} ({shown})")
            checked += 1
    return checked


def nested_json(pieces):
    """A JSON object with the numbers as given: [(keys, number text)]."""
    tree = {}
    for keys, number in pieces:
        node = tree
        for key in keys[:-1]:
            node = node.setdefault(key, {})
        node[keys[-1]] = number

    def write(node):
        if isinstance(node, dict):
            return "{" + ",".join(json.dumps(key) + ":" + write(value) for key, value in node.items()) + "}"
        return node
    return write(tree) + "\n"


def main():
    tool, fixtures, work = (os.path.abspath(argument) for argument in sys.argv[1:4])
    if shutil.which("cobc") is None:
        print("cobc not found: skipped")
        return 77
    os.makedirs(work, exist_ok=True)
    failures = []
    layouts = check_layouts(tool, fixtures, work, failures)
    values = check_storage(tool, fixtures, work, failures)
    for failure in failures[:30]:
        print(failure)
    print(f"{layouts} offsets and lengths, {values} stored values checked against GnuCOBOL, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
