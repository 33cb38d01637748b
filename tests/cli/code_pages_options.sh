#!/usr/bin/env bash
# The code-page options: usage errors, --list-code-pages and --table.
. "$(dirname "$0")/code_pages_init.sh"

while IFS='|' read -r label args message; do
    read -ra words <<<"$args"
    expect_exit 2 stderr.out "${words[@]}"
    grep -qxF "ebcdic-convert: $message" <(text stderr.out) || fail_ "$label: $(text stderr.out)"
done <<'CASES'
unknown page|--to-ascii --code-page 850 in.bin|--code-page '850' is no code page known here (--list-code-pages lists them)
two pages|--to-ascii --code-page 037 --code-page 500 in.bin|more than one --code-page: '500'
encoding with ebcdic.dll|--to-ascii --encoding utf-8 in.bin|--encoding needs --code-page: the tables of ebcdic.dll convert bytes
encoding unknown|--to-ascii --code-page 037 --encoding utf-16 in.bin|--encoding 'utf-16' is neither utf-8 nor latin-1
Latin-1 with a euro page|--to-ascii --code-page 1140 --encoding latin-1 in.bin|--encoding latin-1: code page 1140 holds the euro sign, which Latin-1 lacks (use utf-8)
substitute to Latin-1|--to-ascii --code-page 037 --encoding latin-1 --substitute in.bin|--substitute needs UTF-8 on the other side (--code-page P)
substitute with Latin-1|--to-ebcdic --code-page 037 --encoding latin-1 --substitute in.bin|--substitute needs UTF-8 on the other side (--code-page P)
substitute with ebcdic.dll|--to-ebcdic --substitute in.bin|--substitute needs UTF-8 on the other side (--code-page P)
substitute with --code-page dll|--to-ascii --code-page dll --substitute in.bin|--substitute needs UTF-8 on the other side (--code-page P)
fallback to ASCII|--to-ascii --code-page 037 --fallback in.bin|--fallback needs --to-ebcdic from UTF-8 (--code-page P)
fallback with ebcdic.dll|--to-ebcdic --fallback in.bin|--fallback needs --to-ebcdic from UTF-8 (--code-page P)
fallback with Latin-1|--to-ebcdic --code-page 037 --encoding latin-1 --fallback in.bin|--fallback needs --to-ebcdic from UTF-8 (--code-page P)
Latin-1 with Greek|--to-ascii --code-page 875 --encoding latin-1 in.bin|--encoding latin-1: code page 875 holds characters that Latin-1 lacks (use utf-8)
Latin-1 with Latin-2 and the euro|--to-ebcdic --code-page 1153 --encoding latin-1 in.bin|--encoding latin-1: code page 1153 holds characters that Latin-1 lacks (use utf-8)
Latin-1 with Japanese|--to-ascii --code-page 930 --encoding latin-1 in.bin|--encoding latin-1: code page 930 holds characters that Latin-1 lacks (use utf-8)
table of Cyrillic|--to-ascii --code-page 1025 --table|--table: code page 1025 holds characters that Latin-1 lacks, so it has no byte table to print
table of Korean|--to-ebcdic --code-page ibm-933 --table|--table: code page 933 holds characters that Latin-1 lacks, so it has no byte table to print
encoding with --code-page dll|--to-ebcdic --code-page dll --encoding latin-1 in.bin|--encoding needs a named code page: --code-page dll converts bytes with the tables of ebcdic.dll
substitute with --table|--to-ebcdic --table --code-page 037 --substitute|--table prints the byte table and takes no --substitute
list after -o|-o pre.txt --list-code-pages|--list-code-pages takes no other argument: '-o'
list after a bad page|--code-page bogus --list-code-pages|--list-code-pages takes no other argument: '--code-page'
list before -o|--list-code-pages -o lst.txt|--list-code-pages takes no other argument: '-o'
list before --records|--list-code-pages --records variable|--list-code-pages takes no other argument: '--records'
list before an INPUT|--list-code-pages in.bin|--list-code-pages takes no other argument: 'in.bin'
list after a direction|--to-ascii --list-code-pages --records|--list-code-pages takes no other argument: '--to-ascii'
CASES
[ ! -e pre.txt ] && [ ! -e lst.txt ] || fail_ "--list-code-pages beside -o wrote a file"
expect_exit 0 stderr.out --list-code-pages
[ "$(text stdout.out | wc -l)" -eq 58 ] || fail_ "--list-code-pages: $(text stdout.out)"
text stdout.out | grep -qx "037   USA, Canada, Netherlands, Portugal, Brazil, Australia" || fail_ "no 037 in the list"
text stdout.out | grep -qx "875   Greek" || fail_ "no 875 in the list"
text stdout.out | grep -q "^930   Japanese" || fail_ "no 930 in the list"
text stdout.out | grep -q "^16804 420 with the euro sign" || fail_ "no 16804 in the list"
# Every page listed converts by the name it is listed under; a few, old
# and new, single-byte and mixed, under each spelling.
printf 'A\n' >a.txt
names=()
while read -r page _; do
    [ "$page" = dll ] || names+=("$page")
done < <(text stdout.out)
for page in 037 875 1390; do
    number=$((10#$page))
    names+=("$number" "cp$page" "ibm-$page" "IBM$number")
done
for name in "${names[@]}"; do
    convert --to-ebcdic --code-page "$name" a.txt -o name.ebc || fail_ "--code-page $name refused"
    [ "$(hex name.ebc)" = "c1 25" ] || fail_ "--code-page $name: $(hex name.ebc)"
done
text stdout.out | grep -q "^dll .*default" || fail_ "the list does not name the default"
# The grid of the page: '[' is BA in 037, 4A in 500; 037 to UTF-8 has
# the same grid as to Latin-1.
expect_exit 0 stderr.out --to-ebcdic --code-page 037 --table
text stdout.out | grep -q "^5_  D7 D8 D9 E2 E3 E4 E5 E6 E7 E8 E9 BA E0 BB B0 6D$" || fail_ "037 grid: $(text stdout.out)"
expect_exit 0 stderr.out --to-ebcdic --code-page 500 --table
text stdout.out | grep -q "^5_  D7 D8 D9 E2 E3 E4 E5 E6 E7 E8 E9 4A E0 5A 5F 6D$" || fail_ "500 grid"
expect_exit 0 stderr.out --to-ascii --code-page 1140 --swap-lf-nl --table
text stdout.out | grep -q "^1_  10 11 12 13 9D 0A 08 87" || fail_ "swapped grid: $(text stdout.out)"
text stdout.out | grep -q "U+20AC" || fail_ "no word of the euro slot"
pass_
