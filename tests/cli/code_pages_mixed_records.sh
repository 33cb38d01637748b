#!/usr/bin/env bash
# Mixed text in the record modes, both ways, against records built here
# byte by byte from the formats' definitions (RDW: 2 bytes big-endian
# length, the RDW included, then 2 zero bytes; BDW likewise around the
# records of a block; fixed: the data padded with EBCDIC spaces), each
# record's data being ICU's bytes of its line alone: every record starts
# in single-byte state and ends in it, SO and SI counted in its length.
. "$(dirname "$0")/code_pages_init.sh"

ja=ibm-930_P120-1999
printf 'ABC\n\xe6\x9d\xb1\xe4\xba\xac\nA\xe6\x9d\xb1B\n\nx\xe3\x82\xab\xe3\x83\x8a\xef\xbd\xb6\n' >lines.txt
python3 - "$ja" <<'PYTHON' || framework_failure_ "cannot write the fixtures"
import subprocess, sys
page = sys.argv[1]
lines = open("lines.txt", "rb").read().split(b"\n")[:-1]
data = [subprocess.run(["uconv", "-f", "UTF-8", "-t", page], input=line, capture_output=True,
                       check=True).stdout for line in lines]
def word(length):
    return bytes([length >> 8, length & 0xFF, 0, 0])
records = b"".join(word(len(d) + 4) + d for d in data)
open("lines.variable", "wb").write(records)
open("lines.blocked", "wb").write(word(len(records) + 4) + records)
open("lines.fixed", "wb").write(b"".join(d.ljust(12, b"\x40") for d in data))
PYTHON
for format in variable blocked fixed:12; do
    file=lines.${format%%:*}
    convert --to-ebcdic --code-page 930 --records "$format" lines.txt -o out.ebc || fail_ "$format failed"
    cmp out.ebc "$file" || fail_ "$format: $(hex out.ebc), expected $(hex "$file")"
    convert --to-ascii --code-page 930 --records "$format" "$file" -o out.txt || fail_ "$format back failed"
    cmp out.txt lines.txt || fail_ "$format back: $(hex out.txt)"
done
# NL is the line end with --swap-lf-nl, in mixed pages too.
convert --to-ebcdic --code-page 930 --records variable --swap-lf-nl lines.txt -o swapped.ebc || fail_ "swapped"
cmp swapped.ebc lines.variable || fail_ "swapped records differ"
convert --to-ascii --code-page 930 --records variable --swap-lf-nl lines.variable -o out.txt || fail_ "swapped back"
cmp out.txt lines.txt || fail_ "swapped back differs"

# A line too long counts its EBCDIC bytes, SO and SI included: five kanji
# fit fixed:12, six do not; where the line starts is counted in the EBCDIC.
printf '\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\nAB\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\xe6\x9d\xb1\n' >long.txt
expect_exit 1 stderr.out --to-ebcdic --code-page 930 --records fixed:12 long.txt
[ "$(text stderr.out)" = "ebcdic-convert: 'long.txt': line 2 at byte 13 of the EBCDIC: longer than 12 bytes, the most a fixed:12 record holds" ] ||
    fail_ "too long: $(text stderr.out)"

# A record whose SO is still open at its end is refused where it ends; with
# --substitute it ends in U+001A, and the next record starts in
# single-byte state.
printf '\x00\x08\x00\x00\xc1\x0e\x45\x41\x00\x05\x00\x00\xc2' >open.variable
expect_exit 1 stderr.out --to-ascii --code-page 930 --records variable open.variable
[ "$(text stderr.out)" = "ebcdic-convert: 'open.variable': line 1, column 3: shift-out (0x0E) not closed by shift-in (0x0F) before the line end" ] ||
    fail_ "open SO: $(text stderr.out)"
expect_exit 0 stderr.out --to-ascii --code-page 930 --records variable --substitute open.variable
[ "$(hex stdout.out)" = "41 e4 b8 80 1a 0a 42 0a" ] || fail_ "open SO substituted: $(hex stdout.out)"
# With --line-end crlf the CR is no pair byte either.
expect_exit 0 stderr.out --to-ascii --code-page 930 --records variable --substitute --line-end crlf open.variable
[ "$(hex stdout.out)" = "41 e4 b8 80 1a 0d 0a 42 0d 0a" ] || fail_ "open SO, CR LF: $(hex stdout.out)"
# A single-byte page's byte without a character, in a record: line and column.
printf '\x00\x06\x00\x00\xc1\xdc' >greek.variable
expect_exit 1 stderr.out --to-ascii --code-page 875 --records variable greek.variable
[ "$(text stderr.out)" = "ebcdic-convert: 'greek.variable': line 1, column 2: EBCDIC 0xDC has no character in code page 875" ] ||
    fail_ "875: $(text stderr.out)"
pass_
