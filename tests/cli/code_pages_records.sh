#!/usr/bin/env bash
# The record modes with UTF-8 lines: every format, padding, lines too long
# counted in characters, invalid UTF-8.
. "$(dirname "$0")/code_pages_init.sh"

# UTF-8 lines and records in every format; fixed:N counts EBCDIC bytes
# and pads with the EBCDIC space. 1141: é is 51, € is 9F.
printf 'caf\xc3\xa9\n\xe2\x82\xac5\n' >menu.txt
convert --to-ebcdic --code-page 1141 --records fixed:4 menu.txt -o menu.f || fail_ "fixed failed"
[ "$(hex menu.f)" = "83 81 86 51 9f f5 40 40" ] || fail_ "fixed: $(hex menu.f)"
convert --to-ascii --code-page 1141 --records fixed:4 menu.f -o menu.back || fail_ "fixed back failed"
cmp menu.back menu.txt || fail_ "fixed round trip differs"
for format in variable blocked; do
    convert --to-ebcdic --code-page 1141 --records "$format" menu.txt -o "menu.$format" || fail_ "$format"
    convert --to-ascii --code-page 1141 --records "$format" --line-end crlf "menu.$format" -o menu.crlf ||
        fail_ "$format back"
    cmp menu.crlf <(sed 's/$/\r/' menu.txt) || fail_ "$format round trip differs"
done
# Every page and both encodings, against uconv: records hold the page's
# bytes of the line, and come back as the line.
printf 'caf\xc3\xa9 [x] | y!\n\xc3\xa5\xc3\xa4\xc3\xb6\n' >accents.txt
for page in "${pages[@]}"; do
    for encoding in utf-8 latin-1; do
        source=accents.txt
        if [ "$encoding" = latin-1 ]; then
            case $page in 11[0-9][0-9]) continue ;; esac
            uconv -f UTF-8 -t ISO-8859-1 accents.txt >accents.latin1
            source=accents.latin1
        fi
        convert --to-ebcdic --code-page "$page" --encoding "$encoding" --records fixed:13 "$source" -o page.f ||
            fail_ "$page $encoding: fixed failed"
        # 13 characters, then 3 and 10 EBCDIC spaces.
        want=$({ head -1 accents.txt | tr -d '\n' | uconv -t "$(icu_name "$page")"
                 tail -1 accents.txt | tr -d '\n' | uconv -t "$(icu_name "$page")"
                 printf '\100%.0s' $(seq 10); } | od -An -v -tx1)
        [ "$(od -An -v -tx1 page.f)" = "$want" ] || fail_ "$page $encoding: records differ from ICU's bytes"
        convert --to-ascii --code-page "$page" --encoding "$encoding" --records fixed:13 page.f -o page.back ||
            fail_ "$page $encoding: back failed"
        cmp page.back "$source" || fail_ "$page $encoding: round trip differs"
    done
done
# Too long is counted in characters: 'café' is 4, though 5 bytes.
expect_exit 1 stderr.out --to-ebcdic --code-page 1141 --records fixed:3 menu.txt -o menu.f
[ "$(text stderr.out)" = "ebcdic-convert: 'menu.txt': line 1 at character 0 of the input: longer than 3 characters, the most a fixed:3 record holds" ] ||
    fail_ "too long: $(text stderr.out)"
[ "$(hex menu.f)" = "83 81 86 51 9f f5 40 40" ] || fail_ "too long changed OUTPUT"
# Where the line starts is the number of characters before it (5 bytes
# here, 3 characters); each ill-formed sequence written as SUB is one (E2 82
# and FF).
printf '\xc3\xa9\xc3\xa9\nabcdefg\n' >accented.txt
printf '\xe2\x82\xff\nabcdefg\n' >ill-formed.txt
for args in "accented.txt" "--substitute ill-formed.txt"; do
    read -ra words <<<"$args"
    expect_exit 1 stderr.out --to-ebcdic --code-page 037 --records fixed:5 "${words[@]}"
    [ "$(text stderr.out)" = "ebcdic-convert: '${words[-1]}': line 2 at character 3 of the input: longer than 5 characters, the most a fixed:5 record holds" ] ||
        fail_ "$args: too long: $(text stderr.out)"
done
# Invalid UTF-8 in a record mode: the same one line.
printf 'ok\nx\xff\n' >bad.txt
expect_exit 1 stderr.out --to-ebcdic --code-page 037 --records variable bad.txt
[ "$(text stderr.out)" = "ebcdic-convert: 'bad.txt': line 2, column 2, byte 4: invalid UTF-8: byte FF never occurs in UTF-8" ] ||
    fail_ "invalid in records: $(text stderr.out)"
expect_exit 0 stderr.out --to-ebcdic --code-page 037 --records variable --substitute bad.txt
[ "$(hex stdout.out)" = "00 06 00 00 96 92 00 06 00 00 a7 3f" ] || fail_ "SUB in records: $(hex stdout.out)"
pass_
