#!/usr/bin/env bash
# Mixed SO/SI text: what is malformed, refused where it starts or written
# as ICU substitutes; --substitute and --fallback to EBCDIC against uconv;
# 1390's sequences of two characters; and shifts, pairs and characters cut
# between reads, from files and from a slow pipe.
. "$(dirname "$0")/code_pages_init.sh"

ja=ibm-930_P120-1999
# Malformed mixed text in 930 (0x4541 is 一, 0xC1 A, 0x25 LF): the message,
# and with --substitute what it becomes (U+001A for a byte, U+FFFD for a pair).
while IFS='|' read -r label bytes message substituted; do
    printf "$bytes" >bad.ebc
    rm -f bad.txt
    expect_exit 1 stderr.out --to-ascii --code-page 930 bad.ebc -o bad.txt
    [ "$(text stderr.out)" = "ebcdic-convert: 'bad.ebc': $message" ] || fail_ "$label: $(text stderr.out)"
    [ -e bad.txt ] && fail_ "$label: OUTPUT written although refused"
    expect_exit 0 stderr.out --to-ascii --code-page 930 --substitute bad.ebc -o bad.txt
    [ "$(hex bad.txt)" = "$substituted" ] || fail_ "$label: substituted $(hex bad.txt)"
    grep -q "^ebcdic-convert: [12] substitutes written, U+001A for a single byte and U+FFFD for a pair" \
        <(text stderr.out) || fail_ "$label: count $(text stderr.out)"
done <<'CASES'
SO inside SO|\xc1\x0e\x0e\x45\x41\x0f\x25|line 1, column 2, byte 2: shift-out (0x0E) inside shift-out|41 1a e4 b8 80 0a
SI without SO|\xc1\x0f\x25|line 1, column 2, byte 1: shift-in (0x0F) without shift-out|41 1a 0a
half a pair before SI|\x0e\x45\x41\x45\x0f\x25|line 1, column 2, byte 3: byte 0x45 before shift-in (0x0F) is half a pair|e4 b8 80 1a 0a
half a pair before SO|\x0e\x45\x0e\x45\x41\x0f|line 1, column 1, byte 1: byte 0x45 before shift-out (0x0E) is half a pair|1a 1a e4 b8 80
unassigned pair|\xc1\x0e\xfe\xfe\x0f\x25|line 1, column 2, byte 2: pair 0xFEFE has no character in code page 930|41 ef bf bd 0a
byte without a character|\xc1\x25\x57|line 2, column 1, byte 2: EBCDIC 0x57 has no character in code page 930|41 0a 1a
SO open at the line end|\x0e\x45\x41\x25\xc1|line 1, column 2, byte 3: shift-out (0x0E) not closed by shift-in (0x0F) before the line end|e4 b8 80 1a 0a 41
SO open at the end|\xc1\x0e\x45\x41|line 1, column 3, byte 4: shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text|41 e4 b8 80 1a
half a pair at the end|\x0e\x45\x41\x45|line 1, column 2, byte 3: byte 0x45 at the end of the text is half a pair|e4 b8 80 1a 1a
CASES

# To EBCDIC: what 930 lacks is substituted as uconv substitutes it, 0x3F
# for a character up to U+00FF, 0xFEFE in SO ... SI for the rest and for
# ill-formed UTF-8.
printf 'A\xc3\x80B\xf0\x9f\x98\x80\xe2\x82\xacC\xff\n' >lacking.txt
uconv -f UTF-8 -t "$ja" --callback substitute lacking.txt >expected.ebc
expect_exit 0 stderr.out --to-ebcdic --code-page 930 --substitute lacking.txt -o lacking.ebc
cmp lacking.ebc expected.ebc || fail_ "substitutes: $(hex lacking.ebc), ICU $(hex expected.ebc)"
[ "$(text stderr.out)" = "ebcdic-convert: 4 substitutes written, EBCDIC SUB (0x3F) or the double-byte 0xFEFE: one for each character the page lacks and each ill-formed UTF-8 sequence" ] ||
    fail_ "substitutes: $(text stderr.out)"
expect_exit 1 stderr.out --to-ebcdic --code-page 930 lacking.txt
[ "$(text stderr.out)" = "ebcdic-convert: 'lacking.txt': line 1, column 2, byte 1: U+00C0 has no byte in code page 930" ] ||
    fail_ "refused: $(text stderr.out)"
# ICU's fallbacks from Unicode only with --fallback (U+2015, horizontal bar,
# is 0x444A in 930 one way only); as uconv --fallback converts them.
printf 'x\xe2\x80\x95y\n' >bar.txt
expect_exit 1 stderr.out --to-ebcdic --code-page 930 bar.txt
[ "$(text stderr.out)" = "ebcdic-convert: 'bar.txt': line 1, column 2, byte 1: U+2015 has no byte in code page 930" ] ||
    fail_ "no fallback: $(text stderr.out)"
uconv -f UTF-8 -t "$ja" --fallback bar.txt >expected.ebc
convert --to-ebcdic --code-page 930 --fallback bar.txt -o bar.ebc || fail_ "--fallback failed"
cmp bar.ebc expected.ebc || fail_ "--fallback: $(hex bar.ebc), ICU $(hex expected.ebc)"
printf '\xef\xbc\x81\n' >fullwidth.txt  # U+FF01, ! in 037 with a fallback
uconv -f UTF-8 -t ibm-37_P100-1995 --fallback fullwidth.txt >expected.ebc
convert --to-ebcdic --code-page 037 --fallback fullwidth.txt -o fullwidth.ebc || fail_ "037 --fallback failed"
cmp fullwidth.ebc expected.ebc || fail_ "037 --fallback: $(hex fullwidth.ebc)"

# 1390 converts some pairs of code points to one pair (か and ゚ to 0xECB5),
# also when a read cuts between them.
printf '\xe3\x81\x8b\xe3\x82\x9a\xe3\x81\x8b\n' >sequence.txt
uconv -f UTF-8 -t ibm-1390_P110-2003 sequence.txt >expected.ebc
convert --to-ebcdic --code-page 1390 sequence.txt -o sequence.ebc || fail_ "1390 failed"
cmp sequence.ebc expected.ebc || fail_ "1390: $(hex sequence.ebc), ICU $(hex expected.ebc)"
{ printf '\xe3\x81\x8b'; sleep 0.3; printf '\xe3\x82\x9a\xe3\x81\x8b'; sleep 0.3; printf '\n'; } |
    convert --to-ebcdic --code-page 1390 >paused.ebc || fail_ "1390 paused failed"
cmp paused.ebc expected.ebc || fail_ "1390 paused: $(hex paused.ebc)"
convert --to-ascii --code-page 1390 expected.ebc -o sequence.back || fail_ "1390 back failed"
cmp sequence.back sequence.txt || fail_ "1390 back differs"

# Slow pipes: each read takes what has come, so shifts and pairs are cut
# between reads; the state and half a pair carry over.
while read -r pieces; do
    read -ra parts <<<"$pieces"
    { for part in "${parts[@]}"; do printf "$part"; sleep 0.2; done; } | convert --to-ascii --code-page 930 >paused.txt ||
        fail_ "paused '$pieces' failed"
    printf "${pieces// /}" | uconv -f "$ja" -t UTF-8 | cmp -s - paused.txt || fail_ "paused '$pieces': $(hex paused.txt)"
done <<'PIECES'
\xc1\x0e \x45\x41\x0f\x25
\xc1\x0e\x45 \x41\x45\x41\x0f\x25
\xc1\x0e\x45\x41 \x0f\xc1\x25
\x0e\x45\x41\x0f \x0e\x45\x41\x0f\x25
\x0e\x45 \x41\x45 \x41\x0f \x25
PIECES
printf '\xe6\x9d\xb1\xe4\xba\xac A\n' | uconv -t "$ja" >expected.ebc
for cut in 1 3 4 6 7; do
    { printf '\xe6\x9d\xb1\xe4\xba\xac A\n' | head -c "$cut"; sleep 0.3
      printf '\xe6\x9d\xb1\xe4\xba\xac A\n' | tail -c +"$((cut + 1))"; } | convert --to-ebcdic --code-page 930 >paused.ebc ||
        fail_ "paused at $cut failed"
    cmp paused.ebc expected.ebc || fail_ "paused at $cut: $(hex paused.ebc), ICU $(hex expected.ebc)"
done

# Files: pairs about the ends of the reader's chunks of 131072 bytes, and
# kanji about those of the UTF-8 reader, which reads 43689 bytes at a time
# for a mixed page; a run of kanji longer than a chunk keeps its one SO.
for at in 131069 131070 131071 131072 131073; do
    { head -c "$at" /dev/zero | tr '\0' '\301'; printf '\x0e\x45\x41\x45\x41\x0f\x25'; } >cut.ebc
    uconv -f "$ja" -t UTF-8 cut.ebc >expected.txt
    convert --to-ascii --code-page 930 cut.ebc -o cut.txt || fail_ "pair at $at failed"
    cmp cut.txt expected.txt || fail_ "pair at $at differs from ICU's"
done
for at in 43686 43687 43688 43689 43690; do
    { head -c "$at" /dev/zero | tr '\0' 'a'; printf '\xe6\x9d\xb1\xe4\xba\xac\nz\n'; } >cut.txt
    uconv -t "$ja" cut.txt >expected.ebc
    convert --to-ebcdic --code-page 930 cut.txt -o cut.ebc || fail_ "kanji at $at failed"
    cmp cut.ebc expected.ebc || fail_ "kanji at $at differs from ICU's"
done
{ for _ in $(seq 30000); do printf '\xe6\x9d\xb1'; done; printf '\n'; } >long.txt
uconv -t "$ja" long.txt >expected.ebc
convert --to-ebcdic --code-page 930 long.txt -o long.ebc || fail_ "long run failed"
cmp long.ebc expected.ebc || fail_ "long run differs from ICU's"
convert --to-ascii --code-page 930 long.ebc -o long.back || fail_ "long run back failed"
cmp long.back long.txt || fail_ "long run back differs"
pass_
