#!/usr/bin/env bash
# --swap-lf-nl as ICU's swaplfnl, in byte mode, with Latin-1 and ebcdic.dll's
# pair, and in the record modes.
. "$(dirname "$0")/code_pages_init.sh"

printf 'one\ntwo\xc2\x85three\n' >lines.txt
for page in 037 1047 1140; do
    icu=$(icu_name "$page")
    uconv -t "$icu,swaplfnl" lines.txt >expected.ebc
    convert --to-ebcdic --code-page "$page" --swap-lf-nl lines.txt -o swapped.ebc || fail_ "$page failed"
    cmp swapped.ebc expected.ebc || fail_ "$page: differs from ICU's swaplfnl"
    convert --to-ascii --code-page "$page" --swap-lf-nl swapped.ebc -o back.txt || fail_ "$page back"
    cmp back.txt lines.txt || fail_ "$page: round trip differs"
done
# ebcdic.dll's pair and Latin-1, byte for byte.
printf 'a\nb\x85' >bytes.bin
convert --to-ebcdic --swap-lf-nl bytes.bin -o dll.ebc || fail_ "dll failed"
[ "$(hex dll.ebc)" = "81 15 82 25" ] || fail_ "dll: $(hex dll.ebc)"
convert --to-ebcdic --code-page 500 --encoding latin-1 --swap-lf-nl bytes.bin -o latin1.ebc || fail_ "latin-1"
[ "$(hex latin1.ebc)" = "81 15 82 25" ] || fail_ "latin-1: $(hex latin1.ebc)"
# Records: the line end is EBCDIC 0x15 now, and NEL stays in the data.
convert --to-ebcdic --code-page 1047 --swap-lf-nl --records variable lines.txt -o lines.v ||
    fail_ "records failed"
[ "$(hex lines.v)" = "00 07 00 00 96 95 85 00 0d 00 00 a3 a6 96 25 a3 88 99 85 85" ] ||
    fail_ "variable: $(hex lines.v)"
convert --to-ascii --code-page 1047 --swap-lf-nl --records variable lines.v -o lines.back ||
    fail_ "records back failed"
cmp lines.back lines.txt || fail_ "records round trip differs"
printf 'ab\nc\n' >short.txt
convert --to-ebcdic --swap-lf-nl --records fixed:3 short.txt -o short.f || fail_ "fixed failed"
[ "$(hex short.f)" = "81 82 40 83 40 40" ] || fail_ "fixed: $(hex short.f)"
convert --to-ascii --swap-lf-nl --records fixed:3 short.f -o short.back || fail_ "fixed back failed"
cmp short.back short.txt || fail_ "fixed round trip differs"
# A record that holds the LF byte of the swapped table is refused as
# today's 0x25 is.
printf '\x00\x06\x00\x00\x81\x15' >holds-nl.v
expect_exit 1 stderr.out --to-ascii --swap-lf-nl --records variable holds-nl.v
grep -q "holds EBCDIC 0x15 at byte 5, which becomes a line feed" <(text stderr.out) ||
    fail_ "record with NL: $(text stderr.out)"
pass_
