#!/usr/bin/env bash
# --records spanned, both ways, against fixtures that spanned_fixtures.py
# builds from the format's definition.
# usage: records_spanned.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/init.sh"
command -v python3 >/dev/null || framework_failure_ "needs python3"
python3 "$script_dir/spanned_fixtures.py" fx || framework_failure_ "spanned_fixtures.py failed"

# Lines of 0 bytes, of exactly a block's data, of several blocks, in blocks
# as small as a format allows and as large: the same bytes both ways.
for size in 9 40 1000 32760; do
    convert --to-ebcdic --records spanned --block-size "$size" fx/lines.$size.txt -o out.vbs ||
        fail_ "blocks of $size: --to-ebcdic failed"
    cmp -s out.vbs fx/lines.$size.vbs || fail_ "blocks of $size: the records differ from the fixture"
    convert --to-ascii --records spanned fx/lines.$size.vbs -o out.txt || fail_ "blocks of $size: --to-ascii failed"
    cmp -s out.txt fx/lines.$size.txt || fail_ "blocks of $size: the lines differ from the fixture"
done

# Segments that do not fill their blocks, an empty middle segment, an
# extended BDW.
convert --to-ascii --records spanned fx/mixed.vbs -o out.txt || fail_ "mixed layout: --to-ascii failed"
cmp -s out.txt fx/mixed.txt || fail_ "mixed layout: the lines differ"

# Reads that end inside an SDW, inside segment data and inside a BDW: the
# input comes through a pipe in pieces.
pieces fx/lines.40.vbs 2 7 41 45 123 | convert --to-ascii --records spanned >out.txt ||
    fail_ "pieces: --to-ascii failed"
cmp -s out.txt fx/lines.40.txt || fail_ "pieces: the lines differ"
pieces fx/lines.40.txt 1 5 30 31 | convert --to-ebcdic --records spanned --block-size 40 >out.vbs ||
    fail_ "pieces: --to-ebcdic failed"
cmp -s out.vbs fx/lines.40.vbs || fail_ "pieces: the records differ"

# CR LF line ends and a last line without one give the same records.
sed 's/$/\r/' fx/lines.40.txt | head -c -2 | convert --to-ebcdic --records spanned --block-size 40 >out.vbs ||
    fail_ "CR LF: --to-ebcdic failed"
cmp -s out.vbs fx/lines.40.vbs || fail_ "CR LF: the records differ"

# Each malformed input: exit 1, one line naming the file, the segment, its
# block and its byte, and OUTPUT as it was.
for input in fx/bad-*.vbs; do
    printf 'old\n' >kept.txt
    convert --to-ascii --records spanned "$input" -o kept.txt 2>errors.txt
    status=$?
    want="ebcdic-convert: '$input': $(cat "${input%.vbs}.message")"
    [ "$status" -eq 1 ] || fail_ "$input: exit $status, expected 1"
    [ "$(tr -d '\r' <errors.txt)" = "$want" ] || fail_ "$input: said '$(cat errors.txt)', expected '$want'"
    [ "$(cat kept.txt)" = old ] || fail_ "$input: OUTPUT changed"
done
[ -z "$(find . -name '.ebcdic-*')" ] || fail_ "a temporary file was left"

# The other formats still refuse segments, and point to spanned.
convert --to-ascii --records blocked fx/lines.40.vbs >/dev/null 2>errors.txt && fail_ "blocked read segments"
grep -q 'the RDW marks a segment of a spanned record (--records spanned reads those)' errors.txt ||
    fail_ "blocked: said '$(cat errors.txt)'"
pass_
