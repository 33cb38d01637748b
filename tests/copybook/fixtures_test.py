#!/usr/bin/env python3
"""Records of the fixture copybooks, built by ibm_storage.py from IBM's
storage formats, through copybook_tool: every value decoded exactly, each
hexadecimal float reading back to its bits, and records to JSON Lines to
records and records to CSV to records byte for byte.

Usage: fixtures_test.py TOOL FIXTURES WORK [EMULATOR...]"""

import csv
import io
import json
import os
import random
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ibm_storage as ibm  # noqa: E402
from tool_files import run_tool  # noqa: E402

CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-'&\"/éüßÅ"


def random_text(r, length):
    value = "".join(r.choice(CHARACTERS) for _ in range(r.randrange(length + 1)))
    return ibm.text(value, length), value.rstrip(" ")


def random_decimal(r, digits, scale=0):
    return Decimal(r.randrange(-10 ** digits + 1, 10 ** digits)).scaleb(-scale)


def random_unsigned(r, digits, scale=0):
    return Decimal(r.randrange(10 ** digits)).scaleb(-scale)


class Float:
    """A COMP-1 or COMP-2 value, compared by the bits it reads back to."""

    def __init__(self, data):
        self.data = data


def random_float(r, size):
    if r.random() < 0.5:
        # Values the format holds exactly.
        value = Decimal(r.randrange(-2 ** 20, 2 ** 20)) / Decimal(2) ** r.randrange(12)
    else:
        value = Decimal(r.randrange(-10 ** 12, 10 ** 12)).scaleb(-r.randrange(20))
    return Float(ibm.hex_float(value, size))


def customer(r):
    data = bytearray()
    record = {}

    def add(name, field, value, into=record):
        data.extend(field)
        into[name] = value

    key = {}
    add("CUST-REGION", *random_text(r, 2), into=key)
    number = random_unsigned(r, 8)
    add("CUST-NUMBER", ibm.zoned(number, 8), number, into=key)
    record["CUST-KEY"] = key
    add("CUST-NAME", *random_text(r, 30))
    address = {"ADDR-LINE": []}
    for _ in range(2):
        field, value = random_text(r, 30)
        data.extend(field)
        address["ADDR-LINE"].append(value)
    add("ADDR-CITY", *random_text(r, 20), into=address)
    add("ADDR-POSTCODE", *random_text(r, 10), into=address)
    record["CUST-ADDRESS"] = address
    opened = random_unsigned(r, 8)
    add("CUST-OPENED", ibm.zoned(opened, 8), opened)
    balance = random_decimal(r, 11, 2)
    add("CUST-BALANCE", ibm.packed(balance, 11, 2), balance)
    limit = random_decimal(r, 7)
    add("CUST-CREDIT-LIMIT", ibm.packed(limit, 7), limit)
    orders = random_decimal(r, 4)
    add("CUST-ORDERS-YTD", ibm.binary(orders, 2), orders)
    points = random_unsigned(r, 9)
    add("CUST-POINTS", ibm.binary(points, 4, signed=False), points)
    lifetime = random_decimal(r, 15, 2)
    add("CUST-LIFETIME-VALUE", ibm.packed(lifetime, 15, 2), lifetime)
    discount = random_decimal(r, 3, 3)
    add("CUST-DISCOUNT", ibm.packed(discount, 3, 3), discount)
    rating = random_decimal(r, 3)
    add("CUST-RATING", ibm.zoned(rating, 3, signed=True, leading=True, separate=True), rating)
    payment = random_decimal(r, 7, 2)
    add("CUST-LAST-PAYMENT", ibm.zoned(payment, 7, 2, signed=True), payment)
    add("CUST-STATUS", *random_text(r, 1))
    phone_field, phone = random_text(r, 15)
    data.extend(phone_field)
    record["CUST-CONTACT"] = {"CONTACT-PHONE": phone}
    record["CUST-CONTACT-EMAIL"] = phone
    visits = Decimal(r.randrange(-2 ** 31, 2 ** 31))
    add("CUST-VISITS", visits.__int__().to_bytes(4, "big", signed=True), visits)
    score = random_decimal(r, 9, 2)
    add("CUST-SCORE", ibm.binary(score, 4, 2), score)
    data.extend(ibm.text("", 10))
    return bytes(data), record


def order(r):
    data = bytearray()
    record = {}
    number = random_unsigned(r, 10)
    data += ibm.zoned(number, 10)
    record["ORDER-NUMBER"] = number
    date = random_unsigned(r, 8)
    data += ibm.zoned(date, 8)
    record["ORDER-DATE"] = date
    ship = {}
    for name, length in (("SHIP-NAME", 30), ("SHIP-CITY", 20), ("SHIP-COUNTRY", 2)):
        field, value = random_text(r, length)
        data += field
        ship[name] = value
    record["ORDER-SHIP-TO"] = ship
    total = random_decimal(r, 11, 2)
    data += ibm.packed(total, 11, 2)
    record["ORDER-TOTAL"] = total
    count = r.randrange(1, 13)
    data += ibm.binary(count, 2)
    record["ORDER-LINE-COUNT"] = Decimal(count)
    lines = []
    for _ in range(count):
        line = {}
        field, line["LINE-PRODUCT"] = random_text(r, 12)
        data += field
        line["LINE-QUANTITY"] = random_decimal(r, 5)
        data += ibm.packed(line["LINE-QUANTITY"], 5)
        line["LINE-UNIT-PRICE"] = random_decimal(r, 9, 2)
        data += ibm.packed(line["LINE-UNIT-PRICE"], 9, 2)
        line["LINE-DISCOUNTS"] = [random_decimal(r, 2, 2) for _ in range(2)]
        for discount in line["LINE-DISCOUNTS"]:
            data += ibm.packed(discount, 2, 2)
        lines.append(line)
    record["ORDER-LINES"] = lines
    return bytes(data), record


def batch(r):
    records = []
    header_id, header_id_value = random_text(r, 8)
    created = random_unsigned(r, 14)
    records.append((ibm.text("H", 1) + header_id + ibm.zoned(created, 14) + ibm.text("", 17),
                    {"BATCH-HEADER": {"HDR-TYPE": "H", "HDR-BATCH-ID": header_id_value, "HDR-CREATED": created}}))
    total = Decimal(0)
    for _ in range(r.randrange(5, 30)):
        account, account_value = random_text(r, 10)
        amount = random_decimal(r, 13, 2)
        total += amount
        sequence = random_decimal(r, 4)
        branch = random_unsigned(r, 3)
        counter = random_decimal(r, 9)
        rate = random_float(r, 4)
        flag, flag_value = random_text(r, 1)
        factor = random_float(r, 8)
        # The slack bytes hold spaces, as the converter writes them.
        data = (ibm.text("D", 1) + account + ibm.packed(amount, 13, 2) + ibm.binary(sequence, 2) +
                ibm.zoned(branch, 3) + ibm.text("", 1) + ibm.binary(counter, 4) + rate.data + flag +
                ibm.text("", 7) + factor.data)
        records.append((data, {"BATCH-DETAIL": {
            "DTL-TYPE": "D", "DTL-ACCOUNT": account_value, "DTL-AMOUNT": amount, "DTL-SEQUENCE": sequence,
            "DTL-BRANCH": branch, "DTL-COUNTER": counter, "DTL-RATE": rate, "DTL-FLAG": flag_value,
            "DTL-FACTOR": factor}}))
    count = Decimal(len(records) + 1)
    records.append((ibm.text("T", 1) + ibm.binary(count, 4) + ibm.packed(total, 15, 2) + ibm.text("", 27),
                    {"BATCH-TRAILER": {"TRL-TYPE": "T", "TRL-RECORD-COUNT": count, "TRL-TOTAL": total}}))
    return records


def rdw(record):
    return (len(record) + 4).to_bytes(2, "big") + b"\0\0" + record


def compare(expected, got, path, failures):
    if isinstance(expected, Float):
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
    # The tool runs in the work folder: paths that hold from there.
    tool, fixtures, work = (os.path.abspath(argument) for argument in sys.argv[1:4])
    emulator = sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    r = random.Random(24)

    def run(args, data):
        return run_tool(emulator + [tool] + args, data, work)

    cases = [
        ("customer.cpy", [customer(r) for _ in range(200)], [], False),
        ("orders.cpy", [order(r) for _ in range(200)], ["--rdw"], True),
        ("batch.cpy", batch(r) + batch(r),
         ["--rdw", "--record-type", "HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL,T:BATCH-TRAILER"], True),
    ]
    failures = []
    checked = 0
    for book, records, options, framed in cases:
        path = os.path.join(fixtures, book)
        data = b"".join(rdw(d) if framed else d for d, _ in records)
        with open(os.path.join(work, book.replace(".cpy", ".dat")), "wb") as out:
            out.write(data)
        lines = run(["decode", path, "jsonl"] + options, data)
        decoded = [json.loads(line, parse_float=Decimal, parse_int=Decimal) for line in lines.decode().splitlines()]
        if len(decoded) != len(records):
            failures.append(f"{book}: {len(decoded)} lines for {len(records)} records")
        for i, ((_, expected), got) in enumerate(zip(records, decoded)):
            compare(expected, got, f"{book} record {i + 1}", failures)
        checked += len(records)
        if run(["encode", path, "jsonl", "--slice", "7"] + options, lines) != data:
            failures.append(f"{book}: records -> JSON Lines -> records differ")
        # CSV takes one layout: the batch's details alone.
        csv_options = options
        csv_records = records
        if book == "batch.cpy":
            csv_options = ["--rdw", "--record-type", "HDR-TYPE=D:BATCH-DETAIL,H:BATCH-HEADER,T:BATCH-TRAILER"]
            csv_records = [(d, e) for d, e in records if "BATCH-DETAIL" in e]
        csv_data = b"".join(rdw(d) if framed else d for d, _ in csv_records)
        rows = run(["decode", path, "csv"] + csv_options, data)
        table = list(csv.reader(io.StringIO(rows.decode(), newline="")))
        if len(table) != 1 + len(csv_records):
            failures.append(f"{book}: {len(table)} CSV rows for {len(csv_records)} records")
        if len(set(table[0])) != len(table[0]) or any(len(row) != len(table[0]) for row in table):
            failures.append(f"{book}: CSV header or rows of unequal width")
        if run(["encode", path, "csv", "--slice", "5"] + csv_options, rows) != csv_data:
            failures.append(f"{book}: records -> CSV -> records differ")
    for failure in failures[:20]:
        print(failure)
    print(f"{checked} fixture records checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
