#!/usr/bin/env bash
# --asa: every control byte both ways with fixed and variable records, a
# report of 133-byte FBA records, overprints in a file of many chunks and
# with code pages, and the control bytes refused.
# usage: records_asa.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/init.sh"

# bytes HEX...: writes the bytes.
bytes() { local b; for b in "$@"; do printf "\\x$b"; done; }
# records FORMAT RECORD...: each RECORD is hex bytes joined by '.', written
# as fixed:4 records (padded with EBCDIC spaces) or behind RDWs.
records() {
    local format=$1 record
    shift
    for record in "$@"; do
        read -ra hex <<<"${record//./ }"
        if [ "$format" = fixed:4 ]; then
            while [ ${#hex[@]} -lt 4 ]; do hex+=(40); done
        else
            bytes 00 "$(printf %02x $((${#hex[@]} + 4)))" 00 00
        fi
        bytes "${hex[@]}"
    done
}

# EBCDIC: ' ' 40, '0' F0, '-' 60, '1' F1, '+' 4E, 'A' C1, 'B' C2.
while IFS='|' read -r name lines ways record_list; do
    read -ra record_args <<<"$record_list"
    for format in fixed:4 variable; do
        records "$format" "${record_args[@]}" >want.ebc
        printf "$lines" >want.txt
        convert --to-ascii --records "$format" --asa want.ebc -o got.txt || fail_ "$name, $format: --to-ascii failed"
        cmp -s got.txt want.txt || fail_ "$name, $format: to lines gave '$(od -An -c got.txt)'"
        [ "$ways" = both ] || continue
        convert --to-ebcdic --records "$format" --asa want.txt -o got.ebc || fail_ "$name, $format: --to-ebcdic failed"
        cmp -s got.ebc want.ebc || fail_ "$name, $format: to records gave '$(od -An -tx1 got.ebc)'"
    done
done <<'CASES'
single space|A\nB\n|both|40.C1 40.C2
double space|A\n\nB\n|both|40.C1 F0.C2
triple space|A\n\n\nB\n|both|40.C1 60.C2
new page|A\n\fB\n|both|40.C1 F1.C2
overprint|A\rB\n|both|40.C1 4E.C2
double space first|\nA\n|both|F0.C1
triple space first|\n\nA\n|both|60.C1
new page first|\fA\n|both|F1.C1
three blank lines: one record of its own, then '-'|A\n\n\n\nB\n|both|40.C1 40 60.C2
blank lines before a new page stay records|A\n\n\fB\n|both|40.C1 40 F1.C2
blank lines at the end|A\n\n\n|both|40.C1 40 40
an empty line that a form feed starts|\f\nA\n|both|F1 40.C1
overprint first: nothing to overprint|A\n|to ascii|4E.C1
CASES

# A print file of 133-byte records: page breaks, spacing, an underline.
python3 "$script_dir/spanned_fixtures.py" fx || framework_failure_ "spanned_fixtures.py failed"
convert --to-ascii --records fixed:133 --asa fx/report.fba -o report.txt || fail_ "report: --to-ascii failed"
cmp -s report.txt fx/report.txt || fail_ "report: the text differs"
[ "$(tr -cd '\f' <report.txt | wc -c)" -eq 3 ] || fail_ "report: not three pages"
convert --to-ebcdic --records fixed:133 --asa fx/report.txt -o report.fba || fail_ "report: --to-ebcdic failed"
cmp -s report.fba fx/report.fba || fail_ "report: the records differ"
# Without --asa the control bytes stay in the lines.
convert --to-ascii --records fixed:133 fx/report.fba | head -1 | grep -qx '1REPORT PAGE 1' ||
    fail_ "report: without --asa the first line is not '1REPORT PAGE 1'"

# Overprints far into a file of a dozen chunks: the reader tells the
# framer which chunks hold no CR, each on its own, also in a chunk that
# held none the last time round the reader's ring (the tenth).
python3 - <<'MAKE' || framework_failure_ "the long report could not be made"
lines, records = [], b""
for i in range(140000):
    pieces = ["LINE%06d" % i] + (["OVER%d" % i] if i in (30000, 110000, 139999) else [])
    lines.append("\r".join(pieces))
    for n, piece in enumerate(pieces):
        data = ("+" if n else " ").encode("cp037") + piece.encode("cp037")
        records += (len(data) + 4).to_bytes(2, "big") + b"\0\0" + data
open("long.txt", "w", newline="").write("\n".join(lines) + "\n")
open("long.vba", "wb").write(records)
MAKE
convert --to-ebcdic --records variable --asa long.txt -o long-got.vba || fail_ "long report: --to-ebcdic failed"
cmp -s long-got.vba long.vba || fail_ "long report: the records differ"

# An overprint and a double space with a code page, from Latin-1 and from
# UTF-8 (1141: 'é' is 0x51). After the first line, and before a long last
# one that leaves a whole step of the copy after them, the lines are taken
# in the one pass.
tail=ABCDEFGHIJKLMNOPQRST tail_hex=C1.C2.C3.C4.C5.C6.C7.C8.C9.D1.D2.D3.D4.D5.D6.D7.D8.D9.E2.E3
while IFS='|' read -r name options first first_hex; do
    read -ra args <<<"$options"
    printf "A\\n$first\\rB\\n\\nC\\n%s\\n" "$tail" >page.txt
    convert --to-ebcdic "${args[@]}" --records variable --asa page.txt -o page.vba || fail_ "$name: --to-ebcdic failed"
    records variable 40.C1 "40.$first_hex" 4E.C2 F0.C3 "40.$tail_hex" >want.vba
    cmp -s page.vba want.vba || fail_ "$name: gave '$(od -An -tx1 page.vba)'"
done <<'CASES'
037, Latin-1|--code-page 037 --encoding latin-1|A|C1
1141, UTF-8|--code-page 1141|\xc3\xa9|51
CASES

# A byte that is no control, and a record with no byte at all: exit 1,
# the record and the byte named, OUTPUT as it was.
while IFS='|' read -r name format message record_list; do
    read -ra record_args <<<"$record_list"
    records "$format" "${record_args[@]}" >bad.ebc
    printf 'old\n' >kept.txt
    convert --to-ascii --records "$format" --asa bad.ebc -o kept.txt 2>errors.txt
    status=$?
    [ "$status" -eq 1 ] || fail_ "$name: exit $status, expected 1"
    [ "$(tr -d '\r' <errors.txt)" = "ebcdic-convert: 'bad.ebc': $message" ] || fail_ "$name: said '$(cat errors.txt)'"
    [ "$(cat kept.txt)" = old ] || fail_ "$name: OUTPUT changed"
done <<'CASES'
an 'X'|variable|record 2 at byte 6: starts with EBCDIC 0xE7, which is no ASA control byte (' ', '0', '-', '1' or '+')|40.C1 E7.C2
a NUL|fixed:4|record 1 at byte 0: starts with EBCDIC 0x00, which is no ASA control byte (' ', '0', '-', '1' or '+')|00.C1
an empty record|variable|record 2 at byte 6: is empty, without the ASA control byte a record starts with|40.C1 .
CASES

convert --to-ascii --asa in.ebc 2>errors.txt && fail_ "--asa without --records passed"
grep -q -- '--asa needs --records FORMAT' errors.txt || fail_ "--asa without --records: said '$(cat errors.txt)'"
pass_
