#!/usr/bin/env python3
"""ebcdic-convert --copybook against GnuCOBOL (cobc -std=ibm), an
independent COBOL implementation, on the fixture copybooks:
- every named item's offset and length in the program's --layout listing,
  as the compiler gives them (addresses relative to the record, FUNCTION
  LENGTH), SYNCHRONIZED included;
- packed decimal and binary storage that GnuCOBOL writes, read by the
  program into JSON Lines;
- the same kinds of storage that the program writes from JSON Lines, read
  back by GnuCOBOL.
GnuCOBOL's COMP-5 is little-endian and its COMP-1 and COMP-2 are IEEE, so
those are left out of the storage checks, and its text and zoned decimal
are ASCII. Where GnuCOBOL lays out SYNCHRONIZED items otherwise than IBM's
compiler (it does not carry SYNCHRONIZED on an 01 down to the items, puts a
group's leading slack bytes inside the group and aligns 8-byte binary on 8
bytes), the fixtures keep out of the way: their items are synchronized one
by one. Exits 77 where cobc is missing.

Usage: gnucobol_test.py PROGRAM FIXTURES WORK [EMULATOR...]"""

import json
import os
import random
import re
import shutil
import subprocess
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_run import convert, layout_listing, run  # noqa: E402

FIXTURES = ("customer.cpy", "orders.cpy", "batch.cpy")
# The records whose storage is checked, by copybook: their packed and
# binary items outside tables.
STORAGE = (("customer.cpy", "CUSTOMER-MASTER"), ("batch.cpy", "BATCH-DETAIL"), ("batch.cpy", "BATCH-TRAILER"))

# A line of the listing: LEVEL NAME START END LENGTH USAGE, indented by
# level.
LISTING_LINE = re.compile(r"^ *(\d\d) (\S+) +(\d+) +(\d+) +(\d+)  (.*)$")
KINDS = {"GROUP": "group", "PACKED-DECIMAL": "packed", "BINARY": "binary", "COMP-5": "comp-5", "COMP-1": "comp-1",
         "COMP-2": "comp-2"}


class Item:
    """A named item of the listing, with what the listing's levels and
    usage give: its JSON path (its record's name first), its COBOL
    reference (qualified by the named groups above it, subscripted (1) for
    each table it is in or is), and the largest count it gives a table
    (or 0)."""

    def __init__(self, match, above):
        level, self.name, start, _, length, usage = match.groups()
        self.level, self.offset, self.size, self.usage = int(level), int(start) - 1, int(length), usage
        self.above = above
        words = usage.replace(",", "").split()
        self.kind = KINDS.get(words[0], "zoned" if " digit" in usage else "text")
        digits, scale = re.search(r"(\d+) digits?\b", usage), re.search(r"scale (-?\d+)", usage)
        self.digits = int(digits.group(1)) if digits else 0
        self.scale = int(scale.group(1)) if scale else 0
        self.signed = ", signed" in usage
        self.occurs = "OCCURS " in usage
        depending = re.search(r"OCCURS \d+ TO (\d+) DEPENDING ON (\S+)", usage)
        self.depending = (depending.group(2), int(depending.group(1))) if depending else None
        self.counts = 0
        names = [item.name for item in above if item.name != "FILLER"]
        self.record = (names + [self.name])[0]
        self.path = ".".join(names + [self.name])
        self.reference = " OF ".join([self.name] + names[::-1])
        subscripts = sum(1 for item in above + [self] if item.occurs)
        if subscripts:
            self.reference += " (" + " ".join(["1"] * subscripts) + ")"


def listed_items(command, book, work):
    """The named items of the copybook's --layout listing, in its order."""
    items, above = [], []
    for line in layout_listing(command, book, work):
        match = LISTING_LINE.match(line)
        if match is None:
            sys.exit(f"{book}: not a line of the listing: {line!r}")
        level = int(match.group(1))
        while above and (above[-1].level >= level or level in (1, 77)):
            above.pop()
        item = Item(match, list(above))
        above.append(item)
        if item.name != "FILLER":
            items.append(item)
    for table in items:
        if table.depending:
            name, most = table.depending
            count = next(item for item in items if item.record == table.record and item.name == name)
            count.counts = most
    return items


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


def check_layouts(command, fixtures, work, failures):
    pointers = ("       01  BASE-P USAGE POINTER.\n"
                "       01  BASE-N REDEFINES BASE-P PIC S9(18) COMP-5.\n"
                "       01  ITEM-P USAGE POINTER.\n"
                "       01  ITEM-N REDEFINES ITEM-P PIC S9(18) COMP-5.\n"
                "       01  OFFSET-D PIC 9(9).\n"
                "       01  LENGTH-D PIC 9(9).\n")
    checked = 0
    for book in FIXTURES:
        items = listed_items(command, os.path.join(fixtures, book), work)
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


def random_value(r, item):
    # Binary holds what its picture does; packed also its pad digit.
    signed = item.signed and r.random() < 0.5
    limit = 10 ** item.digits
    value = r.randrange(-limit + 1, 0) if signed else r.randrange(limit)
    return Decimal(value).scaleb(-item.scale)


def value_at(line, item):
    node = line
    for key in item.path.split(".")[1:]:
        node = node[key]
    return node


def check_storage(command, fixtures, work, failures):
    """The round trip: GnuCOBOL's records to JSON Lines, and JSON Lines to
    records that GnuCOBOL reads."""
    r = random.Random(77)
    checked = 0
    for book, record in STORAGE:
        path = os.path.join(fixtures, book)
        listed = listed_items(command, path, work)
        size = next(item.size for item in listed if item.path == record)
        items = [item for item in listed if item.record == record and item.kind in ("packed", "binary")
                 and "(" not in item.reference]
        values = [{item.path: random_value(r, item) for item in items} for _ in range(25)]
        # GnuCOBOL writes the values; the program reads them.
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
        # Its text and zoned decimal are ASCII: null, and counted.
        lines = convert(command + ["--to-ascii", "--copybook", path, "--format", "jsonl", "--record-type", record,
                                   "--invalid", "null"], written, work).decode().splitlines()
        if len(lines) != len(values):
            failures.append(f"{record}: {len(lines)} records read from GnuCOBOL's {len(values)}")
        for row, line in zip(values, lines):
            decoded = json.loads(line, parse_float=Decimal, parse_int=Decimal)
            for item in items:
                got = value_at(decoded, item)
                if got != row[item.path]:
                    failures.append(f"{item.path}: GnuCOBOL wrote {row[item.path]}, the program read {got}")
                checked += 1
        # The program writes the values; GnuCOBOL reads them back.
        lines = []
        for row in values:
            pieces = []
            for item in items:
                keys = item.path.split(".")[1:]
                pieces.append((keys, str(row[item.path])))
            lines.append(nested_json(pieces))
        records = convert(command + ["--to-ebcdic", "--copybook", path, "--format", "jsonl", "--record-type", record],
                          "".join(lines).encode(), work)
        source_in = os.path.join(work, record.lower() + ".program")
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
                failures.append(f"{item.path}: the program wrote {value}, GnuCOBOL read {got} ({shown})")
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
    # The program runs in the work folder: paths that hold from there.
    program, fixtures, work = (os.path.abspath(argument) for argument in sys.argv[1:4])
    command = sys.argv[4:] + [program]
    if shutil.which("cobc") is None:
        print("cobc not found: skipped")
        return 77
    os.makedirs(work, exist_ok=True)
    failures = []
    layouts = check_layouts(command, fixtures, work, failures)
    values = check_storage(command, fixtures, work, failures)
    for failure in failures[:30]:
        print(failure)
    print(f"{layouts} offsets and lengths, {values} stored values checked against GnuCOBOL, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
