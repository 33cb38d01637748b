#!/usr/bin/env bash
# Characters a page lacks: refused, or written as SUB with --substitute.
. "$(dirname "$0")/code_pages_init.sh"

printf 'price\n10 \xe2\x82\xac, 5 \xc2\xa4\n' >prices.txt
# 037 lacks the euro sign, 1140 the currency sign it replaced.
expect_exit 1 stderr.out --to-ebcdic --code-page 037 prices.txt -o prices.ebc
[ "$(text stderr.out)" = "ebcdic-convert: 'prices.txt': line 2, column 4, byte 9: U+20AC has no byte in code page 037" ] ||
    fail_ "037: $(text stderr.out)"
[ -e prices.ebc ] && fail_ "037: OUTPUT written"
convert --to-ebcdic --code-page 1140 <prices.txt >stdout.out 2>stderr.out
[ $? -eq 1 ] || fail_ "1140 from standard input did not exit 1"
[ "$(text stderr.out)" = "ebcdic-convert: standard input: line 2, column 9, byte 16: U+00A4 has no byte in code page 1140" ] ||
    fail_ "1140: $(text stderr.out)"
expect_exit 0 stderr.out --to-ebcdic --code-page 037 --substitute prices.txt -o prices.ebc
[ "$(text stderr.out)" = "ebcdic-convert: 1 EBCDIC SUB (0x3F) written: one for each character the page lacks and each ill-formed UTF-8 sequence" ] || fail_ "count: $(text stderr.out)"
[ "$(hex prices.ebc)" = "97 99 89 83 85 25 f1 f0 40 3f 6b 40 f5 40 9f 25" ] || fail_ "037 SUB: $(hex prices.ebc)"
expect_exit 0 stderr.out --to-ebcdic --code-page 1140 --substitute prices.txt -o prices.ebc
[ "$(hex prices.ebc)" = "97 99 89 83 85 25 f1 f0 40 9f 6b 40 f5 40 3f 25" ] || fail_ "1140 SUB: $(hex prices.ebc)"
# Nothing substituted, nothing said.
printf 'plain\n' >plain.txt
expect_exit 0 stderr.out --to-ebcdic --code-page 037 --substitute plain.txt -o plain.ebc
[ -s stderr.out ] && fail_ "a count where nothing was substituted: $(text stderr.out)"
# A byte-order mark, a zero-width space and a variation selector, which
# the page lacks, are dropped as ICU drops them, with --substitute too, and
# a refusal after them counts their bytes but not their columns.
printf '\xef\xbb\xbfHi\xe2\x80\x8b!\xef\xb8\x8f\n' >ignorable.txt
for substitute in "" --substitute; do
    expect_exit 0 stderr.out --to-ebcdic --code-page 037 $substitute ignorable.txt -o ignorable.ebc
    [ -s stderr.out ] && fail_ "default-ignorables $substitute: $(text stderr.out)"
    [ "$(hex ignorable.ebc)" = "c8 89 5a 25" ] || fail_ "default-ignorables $substitute: $(hex ignorable.ebc)"
done
printf '\xef\xbb\xbfHi \xe2\x82\xac\n' >ignorable-euro.txt
expect_exit 1 stderr.out --to-ebcdic --code-page 037 ignorable-euro.txt -o ignorable.ebc
[ "$(text stderr.out)" = "ebcdic-convert: 'ignorable-euro.txt': line 1, column 4, byte 6: U+20AC has no byte in code page 037" ] ||
    fail_ "a refusal after a byte-order mark: $(text stderr.out)"
pass_
