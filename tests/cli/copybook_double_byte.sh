#!/usr/bin/env bash
# PIC G and PIC N (DISPLAY-1) items and mixed PIC X items through
# --copybook, in Japanese (930, 1399), Korean (933) and Traditional Chinese
# (937), both ways, against records built here from the items'
# definitions: each item's text in ICU's bytes (uconv), SO and SI left out
# of G and N, which are padded with double-byte spaces (X'4040') and X
# with single ones. Records to JSON Lines and CSV that are written here
# too, and each back to the same bytes. Then malformed items (invalid
# data: the record, its offset, the item, its bytes and why, or null with
# --invalid null), and text that does not fit an item or has no bytes
# there (line, column and item).
# usage: copybook_double_byte.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/code_pages_init.sh"

cat >person.cpy <<'BOOK'
       01  PERSON.
           05  PERSON-ID       PIC 9(4).
           05  FULL-NAME       PIC G(6) USAGE DISPLAY-1.
           05  READING         PIC N(8).
           05  ADDRESS         PIC X(24).
           05  NAMES           USAGE DISPLAY-1.
               10  ALIAS       PIC G(3) OCCURS 2.
           05  BALANCE         PIC S9(5)V99 COMP-3.
BOOK

# Each row: the page, then for each of two records its fields: the ID,
# the full name, its reading, the address, the two aliases, the balance
# as packed decimal digits and sign.
cat >people.txt <<'PEOPLE'
930|1|山田太郎|ヤマダタロウ|TOKYO 東京都 ｶﾀｶﾅ|タロ|山田|0123450C|1234.50
930|2|東|アズマ|A"B,C 日本|ＡＢ|東|0000001D|-0.01
1399|1|鈴木花子|スズキハナコ|Osaka 大阪市 ｶﾅ|花子|ハナ|0123450C|1234.50
1399|2|林|ハヤシ|Kyoto "京都"|林|Ｈａ|0000001D|-0.01
933|1|金敏俊|김민준|Seoul 서울시 강남구|민준|김|0123450C|1234.50
933|2|李|이|Busan, 부산|이|李|0000001D|-0.01
937|1|陳大文|陳大文先生|Taipei 臺北市|大文|陳|0123450C|1234.50
937|2|林|林小姐|Tainan, "臺南"|小|林|0000001D|-0.01
PEOPLE

python3 - "$(icu_converter 930)" "$(icu_converter 1399)" "$(icu_converter 933)" "$(icu_converter 937)" <<'PYTHON' ||
import csv, io, json, subprocess, sys
icu = dict(zip(["930", "1399", "933", "937"], sys.argv[1:]))
def ebcdic(page, text):
    return subprocess.run(["uconv", "-f", "UTF-8", "-t", icu[page]], input=text.encode(), capture_output=True,
                          check=True).stdout
def pairs(page, text, size):
    data = ebcdic(page, text)
    assert data[:1] == b"\x0e" and data[-1:] == b"\x0f" and b"\x0f" not in data[1:-1], (page, text)
    return data[1:-1].ljust(size, b"\x40")
def mixed(page, text, size):
    data = ebcdic(page, text)
    assert len(data) <= size, (page, text)
    return data.ljust(size, b"\x40")
records, lines, rows = {}, {}, {}
for row in open("people.txt", encoding="utf-8").read().splitlines():
    page, number, name, reading, address, alias1, alias2, packed, balance = row.split("|")
    data = (number.rjust(4, "0").encode().translate(bytes.maketrans(b"0123456789", bytes(range(0xF0, 0xFA))))
            + pairs(page, name, 12) + pairs(page, reading, 16) + mixed(page, address, 24)
            + pairs(page, alias1, 6) + pairs(page, alias2, 6) + bytes.fromhex(packed))
    assert len(data) == 72
    records[page] = records.get(page, b"") + data
    s = lambda text: json.dumps(text, ensure_ascii=False)
    lines[page] = lines.get(page, "") + (
        '{"PERSON-ID":%s,"FULL-NAME":%s,"READING":%s,"ADDRESS":%s,"NAMES":{"ALIAS":[%s,%s]},"BALANCE":%s}\n'
        % (number, s(name), s(reading), s(address), s(alias1), s(alias2), balance))
    rows.setdefault(page, []).append([number, name, reading, address, alias1, alias2, balance])
for page in icu:
    open(page + ".dat", "wb").write(records[page])
    open(page + ".jsonl", "w", encoding="utf-8", newline="").write(lines[page])
    text = io.StringIO(newline="")
    writer = csv.writer(text, lineterminator="\r\n")
    writer.writerow(["PERSON-ID", "FULL-NAME", "READING", "ADDRESS", "ALIAS_1", "ALIAS_2", "BALANCE"])
    writer.writerows(rows[page])
    open(page + ".csv", "w", encoding="utf-8", newline="").write(text.getvalue())
PYTHON
    framework_failure_ "cannot write the records"

for page in 930 1399 933 937; do
    args=(--copybook person.cpy --code-page "$page")
    for format in jsonl csv; do
        convert --to-ascii "${args[@]}" --format "$format" "$page.dat" -o "out.$format" 2>errors.txt ||
            fail_ "$page: to $format failed: $(cat errors.txt)"
        cmp -s "out.$format" "$page.$format" ||
            fail_ "$page: the $format differs: $(diff "out.$format" "$page.$format" | head -4)"
        convert --to-ebcdic "${args[@]}" --format "$format" "out.$format" -o out.dat 2>errors.txt ||
            fail_ "$page: $format to records failed: $(cat errors.txt)"
        cmp -s out.dat "$page.dat" || fail_ "$page: $format to records: $(hex out.dat), expected $(hex "$page.dat")"
    done
done

# --keep-spaces keeps the double-byte spaces that pad G and N, and the
# single ones after the last SI.
convert --to-ascii --copybook person.cpy --code-page 930 --format jsonl --keep-spaces 930.dat -o kept.jsonl ||
    fail_ "--keep-spaces failed"
head -1 kept.jsonl | grep -qF '"FULL-NAME":"山田太郎　　","READING":"ヤマダタロウ　　","ADDRESS":"TOKYO 東京都 ｶﾀｶﾅ     "' ||
    fail_ "--keep-spaces: $(head -1 kept.jsonl)"

# item_hex FILE OFFSET LENGTH: the bytes as messages show them, 0E 45 ...
item_hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr a-f A-F; }

# Malformed items in the first record of 930.dat: where the bytes go, the
# bytes, the item and its place, what the JSON line has before its null,
# and why.
while IFS='|' read -r label at bytes item start length key why; do
    cp 930.dat bad.dat
    printf "$bytes" | dd of=bad.dat bs=1 seek="$at" conv=notrunc status=none
    message="record 1 at byte 0: $item (record bytes $((start + 1)) to $((start + length))) holds $(item_hex bad.dat "$start" "$length"): $why"
    keep_me kept
    expect_exit 1 invalid.err --to-ascii --copybook person.cpy --code-page 930 --format jsonl bad.dat -o kept
    [ "$(text invalid.err)" = "ebcdic-convert: 'bad.dat': $message" ] ||
        fail_ "$label: said '$(text invalid.err)', expected '$message'"
    [ "$(cat kept)" = "keep me" ] || fail_ "$label: OUTPUT changed"
    expect_exit 0 null.err --to-ascii --copybook person.cpy --code-page 930 --format jsonl --invalid null bad.dat
    [ "$(text null.err)" = "ebcdic-convert: 1 value written as null for invalid data" ] ||
        fail_ "$label, --invalid null: said '$(text null.err)'"
    head -1 stdout.out | grep -qF "${key}null" || fail_ "$label, --invalid null: no null: $(head -1 stdout.out)"
    cmp -s <(tail -n +2 stdout.out) <(tail -n +2 930.jsonl) || fail_ "$label, --invalid null: record 2 changed"
done <<'CASES'
SO inside SO|32|\x0e\x0e|PERSON.ADDRESS|32|24|"ADDRESS":|shift-out (0x0E) inside shift-out at byte 2 of the item
SI without SO|32|\x0f|PERSON.ADDRESS|32|24|"ADDRESS":|shift-in (0x0F) without shift-out at byte 1 of the item
half a pair|38|\x0e\x45\x57\x45\x0f|PERSON.ADDRESS|32|24|"ADDRESS":|byte 0x45 before shift-in (0x0F) is half a pair at byte 10 of the item
an unassigned pair|38|\x0e\xfe\xfe\x0f|PERSON.ADDRESS|32|24|"ADDRESS":|pair 0xFEFE has no character in code page 930 at byte 8 of the item
an SO open at the item's end|55|\x0e|PERSON.ADDRESS|32|24|"ADDRESS":|shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text
SO in an item of pairs|4|\x0e\x45|PERSON.FULL-NAME|4|12|"FULL-NAME":|pair 0x0E45 has no character in code page 930 at byte 1 of the item
SI in an item of pairs|18|\x0f\x40|PERSON.READING|16|16|"READING":|pair 0x0F40 has no character in code page 930 at byte 3 of the item
an unassigned pair in a table|62|\xfe\xfe|PERSON.NAMES.ALIAS(2)|62|6|"ALIAS":["タロ",|pair 0xFEFE has no character in code page 930 at byte 1 of the item
CASES

# Text that does not fit, or has no bytes in the page, back to records.
while IFS='|' read -r label format input message; do
    printf "$input" >"in.$format"
    keep_me kept
    expect_exit 1 unfit.err --to-ebcdic --copybook person.cpy --code-page 930 --format "$format" "in.$format" -o kept
    [ "$(text unfit.err)" = "ebcdic-convert: 'in.$format': $message" ] ||
        fail_ "$label: said '$(text unfit.err)', expected '$message'"
    [ "$(cat kept)" = "keep me" ] || fail_ "$label: OUTPUT changed"
done <<'CASES'
too many double-byte characters|jsonl|{"FULL-NAME":"山田太郎山田太"}\n|line 1, column 14: PERSON.FULL-NAME: the text has 7 double-byte characters, more than the 6 of PIC G(6)
a single-byte character in PIC N|jsonl|{"READING":"ﾔﾏﾀﾞ"}\n|line 1, column 12: PERSON.READING: U+FF94 has no double-byte pair in code page 930
a character the page lacks|jsonl|{"ADDRESS":"\xe2\x82\xac"}\n|line 1, column 12: PERSON.ADDRESS: U+20AC has no byte in code page 930
mixed text longer with SO and SI|jsonl|{"ADDRESS":"ABC東京都千代田区丸の内"}\n|line 1, column 12: PERSON.ADDRESS: the text takes 25 bytes with its shift-out and shift-in, more than the 24 of PIC X(24)
too many in a table's element, CSV|csv|PERSON-ID,ALIAS_2\r\n1,山田太郎\r\n|line 2, column 3 (ALIAS_2): PERSON.NAMES.ALIAS(2): the text has 4 double-byte characters, more than the 3 of PIC G(3)
CASES
no_temporary_files
pass_
