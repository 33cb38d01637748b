#!/usr/bin/env bash
# The longest line each record format holds, and one byte more.
. "$(dirname "$0")/init.sh"

# A line of the most bytes that each format holds becomes one record and
# comes back; one byte more is refused.
while read -r format most header; do
    head -c "$most" /dev/zero | tr '\0' x >longest.txt && echo >>longest.txt
    convert --to-ebcdic --records "$format" longest.txt -o longest.out || fail_ "$format: --to-ebcdic failed"
    [ "$(stat -c %s longest.out)" -eq 32760 ] || fail_ "$format: $(stat -c %s longest.out) bytes, expected 32760"
    head -c ${#header} longest.out >header.out
    [ "$(od -An -v -tx1 longest.out | tr -d ' \n' | head -c ${#header})" = "$header" ] ||
        fail_ "$format: starts with $(hex header.out)"
    convert --to-ascii --records "$format" longest.out -o back.txt || fail_ "$format: --to-ascii failed"
    cmp -s back.txt longest.txt || fail_ "$format: the way back differs"
    printf 'y' | cat - longest.txt >longer.txt
    expect_exit 1 longer.err --to-ebcdic --records "$format" longer.txt -o longer.out
    grep -qF "line 1 at byte 0: longer than $most bytes" longer.err ||
        fail_ "$format: message: $(cat longer.err)"
done <<'CASES'
fixed:32760 32760 a7a7a7a7
variable 32756 7ff80000a7a7
blocked 32752 7ff800007ff40000a7a7
CASES
pass_
