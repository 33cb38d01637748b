"""Random records of the fixture copybooks (customer.cpy, orders.cpy,
batch.cpy), built by ibm_storage.py from IBM's storage formats, each with
the values that it holds: the object that its JSON line must give.

Text values are str, numbers Decimal, COMP-1 and COMP-2 values Float."""

import json
import os
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ibm_storage as ibm  # noqa: E402

CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-'&\"/éüßÅ"


class Float:
    """A COMP-1 or COMP-2 value, compared by the bits it reads back to;
    `text` is the shortest decimal that reads back to them, where the
    value was chosen to have a known one."""

    def __init__(self, data, text=None):
        self.data = data
        self.text = text


def random_text(r, length):
    value = "".join(r.choice(CHARACTERS) for _ in range(r.randrange(length + 1)))
    return ibm.text(value, length), value.rstrip(" ")


def random_decimal(r, digits, scale=0):
    return Decimal(r.randrange(-10 ** digits + 1, 10 ** digits)).scaleb(-scale)


def random_unsigned(r, digits, scale=0):
    return Decimal(r.randrange(10 ** digits)).scaleb(-scale)


def random_float(r, size, short=False):
    """With `short`, quarters below 250 in size: each is the shortest
    decimal of its bits in both sizes. Otherwise as often values the format
    holds exactly as values it rounds."""
    if short:
        value = Decimal(r.choice([k for k in range(-999, 1000) if k != 0])) / 4
        return Float(ibm.hex_float(value, size), str(value))
    if r.random() < 0.5:
        value = Decimal(r.randrange(-2 ** 20, 2 ** 20)) / Decimal(2) ** r.randrange(12)
    else:
        value = Decimal(r.randrange(-10 ** 12, 10 ** 12)).scaleb(-r.randrange(20))
    return Float(ibm.hex_float(value, size))


def put(data, into, name, field, value):
    """Adds an item's bytes to the record and its value to the object."""
    data.extend(field)
    into[name] = value


def customer(r):
    data = bytearray()
    record = {}

    key = {}
    put(data, key, "CUST-REGION", *random_text(r, 2))
    value = random_unsigned(r, 8)
    put(data, key, "CUST-NUMBER", ibm.zoned(value, 8), value)
    record["CUST-KEY"] = key
    put(data, record, "CUST-NAME", *random_text(r, 30))
    address = {"ADDR-LINE": []}
    for _ in range(2):
        field, value = random_text(r, 30)
        data.extend(field)
        address["ADDR-LINE"].append(value)
    put(data, address, "ADDR-CITY", *random_text(r, 20))
    put(data, address, "ADDR-POSTCODE", *random_text(r, 10))
    record["CUST-ADDRESS"] = address
    value = random_unsigned(r, 8)
    put(data, record, "CUST-OPENED", ibm.zoned(value, 8), value)
    value = random_decimal(r, 11, 2)
    put(data, record, "CUST-BALANCE", ibm.packed(value, 11, 2), value)
    value = random_decimal(r, 7)
    put(data, record, "CUST-CREDIT-LIMIT", ibm.packed(value, 7), value)
    value = random_decimal(r, 4)
    put(data, record, "CUST-ORDERS-YTD", ibm.binary(value, 2), value)
    value = random_unsigned(r, 9)
    put(data, record, "CUST-POINTS", ibm.binary(value, 4, signed=False), value)
    value = random_decimal(r, 15, 2)
    put(data, record, "CUST-LIFETIME-VALUE", ibm.packed(value, 15, 2), value)
    value = random_decimal(r, 3, 3)
    put(data, record, "CUST-DISCOUNT", ibm.packed(value, 3, 3), value)
    value = random_decimal(r, 3)
    put(data, record, "CUST-RATING", ibm.zoned(value, 3, signed=True, leading=True, separate=True), value)
    value = random_decimal(r, 7, 2)
    put(data, record, "CUST-LAST-PAYMENT", ibm.zoned(value, 7, 2, signed=True), value)
    put(data, record, "CUST-STATUS", *random_text(r, 1))
    phone_field, phone = random_text(r, 15)
    data.extend(phone_field)
    record["CUST-CONTACT"] = {"CONTACT-PHONE": phone}
    record["CUST-CONTACT-EMAIL"] = phone
    # COMP-5 covers its storage's whole range.
    value = Decimal(r.randrange(-2 ** 31, 2 ** 31))
    put(data, record, "CUST-VISITS", int(value).to_bytes(4, "big", signed=True), value)
    value = random_decimal(r, 9, 2)
    put(data, record, "CUST-SCORE", ibm.binary(value, 4, 2), value)
    data.extend(ibm.text("", 10))
    return bytes(data), record


def order(r):
    data = bytearray()
    record = {}

    value = random_unsigned(r, 10)
    put(data, record, "ORDER-NUMBER", ibm.zoned(value, 10), value)
    value = random_unsigned(r, 8)
    put(data, record, "ORDER-DATE", ibm.zoned(value, 8), value)
    ship = {}
    for name, length in (("SHIP-NAME", 30), ("SHIP-CITY", 20), ("SHIP-COUNTRY", 2)):
        put(data, ship, name, *random_text(r, length))
    record["ORDER-SHIP-TO"] = ship
    value = random_decimal(r, 11, 2)
    put(data, record, "ORDER-TOTAL", ibm.packed(value, 11, 2), value)
    count = r.randrange(1, 13)
    put(data, record, "ORDER-LINE-COUNT", ibm.binary(count, 2), Decimal(count))
    lines = []
    for _ in range(count):
        line = {}
        put(data, line, "LINE-PRODUCT", *random_text(r, 12))
        value = random_decimal(r, 5)
        put(data, line, "LINE-QUANTITY", ibm.packed(value, 5), value)
        value = random_decimal(r, 9, 2)
        put(data, line, "LINE-UNIT-PRICE", ibm.packed(value, 9, 2), value)
        line["LINE-DISCOUNTS"] = []
        for _ in range(2):
            value = random_decimal(r, 2, 2)
            data.extend(ibm.packed(value, 2, 2))
            line["LINE-DISCOUNTS"].append(value)
        lines.append(line)
    record["ORDER-LINES"] = lines
    return bytes(data), record


def batch(r, short_floats=False):
    """A header, 5 to 29 details and a trailer, each wrapped in its
    layout's name."""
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
        rate = random_float(r, 4, short_floats)
        flag, flag_value = random_text(r, 1)
        factor = random_float(r, 8, short_floats)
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


# The --record-type that tells the batch's records apart.
BATCH_TYPES = "HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL,T:BATCH-TRAILER"
BOOKS = ("customer.cpy", "orders.cpy", "batch.cpy")


def records_of(book, r, count, short_floats=False):
    """About `count` records of `book` (whole batches for batch.cpy):
    [(bytes, value)]."""
    if book == "batch.cpy":
        records = []
        while len(records) < count:
            records += batch(r, short_floats)
        return records
    make = customer if book == "customer.cpy" else order
    return [make(r) for _ in range(count)]


def json_line(value):
    """The JSON line of a record's value, as the converter writes it: no
    spaces, the items in the copybook's order, numbers as their digits."""
    if isinstance(value, dict):
        return "{" + ",".join(json.dumps(key) + ":" + json_line(item) for key, item in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ",".join(json_line(item) for item in value) + "]"
    if isinstance(value, Float):
        assert value.text is not None, "a float without a known shortest decimal"
        return value.text
    if isinstance(value, Decimal):
        return str(value)
    return json.dumps(value, ensure_ascii=False)
