#!/usr/bin/env bash
# Runs one case of the code-page tests of ebcdic-convert against the built
# program, comparing with ICU's uconv where it has the answer.
# usage: code_pages_test.sh CASE PROGRAM WORKDIR [RUNNER...]
# RUNNER (for example wine) is put before PROGRAM on every run.
set -uo pipefail
case_name=$1 program=$2 work=$3
shift 3
runner=("$@")

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}
convert() { "${runner[@]}" "$program" "$@"; }
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
# Messages without the CR that the Windows program ends its lines with.
text() { tr -d '\r' <"$1"; }

# expect_exit CODE ARGS...: runs the program, keeping its output in
# stdout.out and its messages in stderr.out, and checks its status.
expect_exit() {
    local want=$1
    shift
    convert "$@" >stdout.out 2>stderr.out </dev/null
    local got=$?
    [ "$got" -eq "$want" ] || fail "'$*' exited $got, expected $want: $(text stderr.out)"
}

# The ICU converter of each page.
icu_name() {
    case $1 in
        11[0-9][0-9]) echo "ibm-$1_P100-1997" ;;
        *) echo "ibm-$((10#$1))_P100-1995" ;;
    esac
}
pages=(037 273 277 278 280 284 285 297 500 871 1047 1140 1141 1142 1143 1144 1145 1146 1147 1148 1149)

printf "$(printf '\\%03o' $(seq 0 255))" >all-bytes.bin

case "$case_name" in
pages)
    # Every page, both ways, against uconv; and Latin-1 for the pages
    # without the euro sign, byte for byte.
    for page in "${pages[@]}"; do
        icu=$(icu_name "$page")
        uconv -f "$icu" -t UTF-8 all-bytes.bin >expected.utf8 || fail "uconv lacks $icu"
        convert --to-ascii --code-page "$page" all-bytes.bin -o page.utf8 || fail "$page: --to-ascii failed"
        cmp page.utf8 expected.utf8 || fail "$page: UTF-8 differs from ICU's"
        convert --to-ebcdic --code-page "$page" expected.utf8 -o back.bin || fail "$page: --to-ebcdic failed"
        cmp back.bin all-bytes.bin || fail "$page: UTF-8 from ICU does not come back as the 256 bytes"
        case $page in
            11[0-9][0-9])
                expect_exit 2 --to-ascii --code-page "$page" --encoding latin-1 all-bytes.bin
                ;;
            *)
                uconv -f "$icu" -t ISO-8859-1 all-bytes.bin >expected.latin1 || fail "uconv failed"
                convert --to-ascii --code-page "$page" --encoding latin-1 all-bytes.bin -o page.latin1 ||
                    fail "$page: Latin-1 failed"
                cmp page.latin1 expected.latin1 || fail "$page: Latin-1 differs from ICU's"
                convert --to-ebcdic --code-page "$page" --encoding Latin-1 page.latin1 -o back.bin ||
                    fail "$page: Latin-1 back failed"
                cmp back.bin all-bytes.bin || fail "$page: Latin-1 round trip changed the bytes"
                ;;
        esac
    done
    # The usual spellings name the same page.
    for name in 37 cp037 CP37 ibm-037 IBM037 Ibm-37; do
        convert --to-ascii --code-page "$name" all-bytes.bin -o spelled.utf8 || fail "'$name' refused"
        uconv -f ibm-37_P100-1995 -t UTF-8 all-bytes.bin | cmp -s - spelled.utf8 || fail "'$name' is not 037"
    done
    # The default is ebcdic.dll's pair, byte for byte, by name or without one.
    convert --to-ebcdic all-bytes.bin -o default.bin || fail "default failed"
    convert --to-ebcdic --code-page dll all-bytes.bin -o dll.bin || fail "--code-page dll failed"
    convert --to-ebcdic --code-page DLL all-bytes.bin -o dll-upper.bin || fail "--code-page DLL failed"
    cmp default.bin dll.bin && cmp dll.bin dll-upper.bin || fail "--code-page dll differs from the default"
    ;;
chunk_boundaries)
    # 2-, 3- and 4-byte characters at every position around the ends of the
    # reader's chunks, so that reads cut them; against uconv.
    for character in 'é' '€' '😀'; do
        for at in 131068 131069 131070 131071 131072 131073 262143; do
            { head -c "$at" /dev/zero | tr '\0' 'a'; printf '%s\nz\n' "$character"; } >cut.txt
            if [ "$character" = '😀' ]; then
                # No page has it: refused where it starts, or one SUB.
                rm -f cut.ebc
                expect_exit 1 --to-ebcdic --code-page 1140 cut.txt -o cut.ebc
                want="ebcdic-convert: 'cut.txt': line 1, column $((at + 1)), byte $at: U+1F600 has no byte in code page 1140"
                [ "$(text stderr.out)" = "$want" ] || fail "at $at: $(text stderr.out)"
                [ -e cut.ebc ] && fail "at $at: OUTPUT written although refused"
                expect_exit 0 --to-ebcdic --code-page 1140 --substitute cut.txt -o cut.ebc
                [ "$(text stderr.out)" = "ebcdic-convert: 1 character written as EBCDIC SUB (0x3F)" ] ||
                    fail "at $at: $(text stderr.out)"
                [ "$(tail -c 4 cut.ebc | od -An -tx1 | tr -d ' \n')" = "3f25a925" ] || fail "at $at: no SUB"
                [ "$(stat -c %s cut.ebc)" -eq $((at + 4)) ] || fail "at $at: wrong length"
                continue
            fi
            uconv -t ibm-1140_P100-1997 cut.txt >expected.ebc
            convert --to-ebcdic --code-page 1140 cut.txt -o cut.ebc || fail "$character at $at: --to-ebcdic failed"
            cmp cut.ebc expected.ebc || fail "$character at $at: differs from ICU's"
            convert --to-ascii --code-page 1140 cut.ebc -o back.txt || fail "$character at $at: --to-ascii failed"
            cmp back.txt cut.txt || fail "$character at $at: round trip differs"
            # Through a pipe the reads fall elsewhere.
            convert --to-ebcdic --code-page 1140 <cut.txt | cmp -s - expected.ebc || fail "$character at $at: pipe"
        done
    done
    ;;
invalid_utf8)
    # Each refused with one line, exit 1, and a file OUTPUT left as it was.
    while IFS='|' read -r label bytes message; do
        printf 'ok\nab%b\n' "$bytes" >bad.txt
        printf 'old\n' >kept.out
        expect_exit 1 --to-ebcdic --code-page 037 bad.txt -o kept.out
        [ "$(text stderr.out)" = "ebcdic-convert: 'bad.txt': line 2, column 3, byte 5: $message" ] ||
            fail "$label: $(text stderr.out)"
        [ "$(cat kept.out)" = old ] || fail "$label: OUTPUT changed"
        expect_exit 0 --to-ebcdic --code-page 037 --substitute bad.txt -o kept.out
        grep -qx "ebcdic-convert: [1-9][0-9]* characters\? written as EBCDIC SUB (0x3F)" <(text stderr.out) ||
            fail "$label: --substitute said $(text stderr.out)"
        # As many SUBs as ICU writes replacement characters.
        subs=$(uconv -f UTF-8 -t UTF-16BE --callback substitute bad.txt | od -An -v -tx1 | tr -d ' \n' |
               grep -o 'fffd' | wc -l)
        [ "$(od -An -v -tx1 kept.out | tr ' ' '\n' | grep -c 3f)" -eq "$subs" ] || fail "$label: not $subs SUBs"
        [ "$(text stderr.out)" = "ebcdic-convert: $subs character$([ "$subs" -eq 1 ] || echo s) written as EBCDIC SUB (0x3F)" ] ||
            fail "$label: count $(text stderr.out), ICU replaced $subs"
    done <<'CASES'
overlong slash|\xc0\xaf|invalid UTF-8: C0 AF, an overlong form of U+002F
overlong three bytes|\xe0\x80\xaf|invalid UTF-8: E0 80 AF, an overlong form of U+002F
overlong four bytes|\xf0\x82\x82\xac|invalid UTF-8: F0 82 82 AC, an overlong form of U+20AC
high surrogate|\xed\xa0\x80|invalid UTF-8: ED A0 80, the surrogate U+D800
low surrogate|\xed\xbf\xbf|invalid UTF-8: ED BF BF, the surrogate U+DFFF
past U+10FFFF|\xf4\x90\x80\x80|invalid UTF-8: F4 90 80 80, U+110000, past U+10FFFF
five-byte lead|\xf8\x88\x80\x80\x80|invalid UTF-8: byte F8 never occurs in UTF-8
truncated at the end|\xe2\x82|invalid UTF-8: E2 82 starts a sequence of 3 bytes that is cut short
truncated by ASCII|\xc3z|invalid UTF-8: C3 starts a sequence of 2 bytes that is cut short
lone continuation|\x80|invalid UTF-8: byte 80 continues no character
byte FF|\xff|invalid UTF-8: byte FF never occurs in UTF-8
CASES
    # Cut short at the very end of the input, without a line end after it.
    printf 'ab\xf0\x9f\x98' >end.txt
    expect_exit 1 --to-ebcdic --code-page 500 end.txt -o end.ebc
    [ "$(text stderr.out)" = "ebcdic-convert: 'end.txt': line 1, column 3, byte 2: invalid UTF-8: F0 9F 98 starts a sequence of 4 bytes that is cut short" ] ||
        fail "end of input: $(text stderr.out)"
    [ -e end.ebc ] && fail "end of input: OUTPUT written"
    ;;
unmappable)
    printf 'price\n10 \xe2\x82\xac, 5 \xc2\xa4\n' >prices.txt
    # 037 lacks the euro sign, 1140 the currency sign it replaced.
    expect_exit 1 --to-ebcdic --code-page 037 prices.txt -o prices.ebc
    [ "$(text stderr.out)" = "ebcdic-convert: 'prices.txt': line 2, column 4, byte 9: U+20AC has no byte in code page 037" ] ||
        fail "037: $(text stderr.out)"
    [ -e prices.ebc ] && fail "037: OUTPUT written"
    convert --to-ebcdic --code-page 1140 <prices.txt >stdout.out 2>stderr.out
    [ $? -eq 1 ] || fail "1140 from standard input did not exit 1"
    [ "$(text stderr.out)" = "ebcdic-convert: standard input: line 2, column 9, byte 16: U+00A4 has no byte in code page 1140" ] ||
        fail "1140: $(text stderr.out)"
    expect_exit 0 --to-ebcdic --code-page 037 --substitute prices.txt -o prices.ebc
    [ "$(text stderr.out)" = "ebcdic-convert: 1 character written as EBCDIC SUB (0x3F)" ] || fail "count: $(text stderr.out)"
    [ "$(hex prices.ebc)" = "97 99 89 83 85 25 f1 f0 40 3f 6b 40 f5 40 9f 25" ] || fail "037 SUB: $(hex prices.ebc)"
    expect_exit 0 --to-ebcdic --code-page 1140 --substitute prices.txt -o prices.ebc
    [ "$(hex prices.ebc)" = "97 99 89 83 85 25 f1 f0 40 9f 6b 40 f5 40 3f 25" ] || fail "1140 SUB: $(hex prices.ebc)"
    # Nothing substituted, nothing said.
    printf 'plain\n' >plain.txt
    expect_exit 0 --to-ebcdic --code-page 037 --substitute plain.txt -o plain.ebc
    [ -s stderr.out ] && fail "a count where nothing was substituted: $(text stderr.out)"
    ;;
swap_lf_nl)
    printf 'one\ntwo\xc2\x85three\n' >lines.txt
    for page in 037 1047 1140; do
        icu=$(icu_name "$page")
        uconv -t "$icu,swaplfnl" lines.txt >expected.ebc
        convert --to-ebcdic --code-page "$page" --swap-lf-nl lines.txt -o swapped.ebc || fail "$page failed"
        cmp swapped.ebc expected.ebc || fail "$page: differs from ICU's swaplfnl"
        convert --to-ascii --code-page "$page" --swap-lf-nl swapped.ebc -o back.txt || fail "$page back"
        cmp back.txt lines.txt || fail "$page: round trip differs"
    done
    # ebcdic.dll's pair and Latin-1, byte for byte.
    printf 'a\nb\x85' >bytes.bin
    convert --to-ebcdic --swap-lf-nl bytes.bin -o dll.ebc || fail "dll failed"
    [ "$(hex dll.ebc)" = "81 15 82 25" ] || fail "dll: $(hex dll.ebc)"
    convert --to-ebcdic --code-page 500 --encoding latin-1 --swap-lf-nl bytes.bin -o latin1.ebc || fail "latin-1"
    [ "$(hex latin1.ebc)" = "81 15 82 25" ] || fail "latin-1: $(hex latin1.ebc)"
    # Records: the line end is EBCDIC 0x15 now, and NEL stays in the data.
    convert --to-ebcdic --code-page 1047 --swap-lf-nl --records variable lines.txt -o lines.v ||
        fail "records failed"
    [ "$(hex lines.v)" = "00 07 00 00 96 95 85 00 0d 00 00 a3 a6 96 25 a3 88 99 85 85" ] ||
        fail "variable: $(hex lines.v)"
    convert --to-ascii --code-page 1047 --swap-lf-nl --records variable lines.v -o lines.back ||
        fail "records back failed"
    cmp lines.back lines.txt || fail "records round trip differs"
    printf 'ab\nc\n' >short.txt
    convert --to-ebcdic --swap-lf-nl --records fixed:3 short.txt -o short.f || fail "fixed failed"
    [ "$(hex short.f)" = "81 82 40 83 40 40" ] || fail "fixed: $(hex short.f)"
    convert --to-ascii --swap-lf-nl --records fixed:3 short.f -o short.back || fail "fixed back failed"
    cmp short.back short.txt || fail "fixed round trip differs"
    # A record that holds the LF byte of the swapped table is refused as
    # today's 0x25 is.
    printf '\x00\x06\x00\x00\x81\x15' >holds-nl.v
    expect_exit 1 --to-ascii --swap-lf-nl --records variable holds-nl.v
    grep -q "holds EBCDIC 0x15 at byte 5, which becomes a line feed" <(text stderr.out) ||
        fail "record with NL: $(text stderr.out)"
    ;;
records)
    # UTF-8 lines and records in every format; fixed:N counts EBCDIC bytes
    # and pads with the EBCDIC space. 1141: é is 51, € is 9F.
    printf 'caf\xc3\xa9\n\xe2\x82\xac5\n' >menu.txt
    convert --to-ebcdic --code-page 1141 --records fixed:4 menu.txt -o menu.f || fail "fixed failed"
    [ "$(hex menu.f)" = "83 81 86 51 9f f5 40 40" ] || fail "fixed: $(hex menu.f)"
    convert --to-ascii --code-page 1141 --records fixed:4 menu.f -o menu.back || fail "fixed back failed"
    cmp menu.back menu.txt || fail "fixed round trip differs"
    for format in variable blocked; do
        convert --to-ebcdic --code-page 1141 --records "$format" menu.txt -o "menu.$format" || fail "$format"
        convert --to-ascii --code-page 1141 --records "$format" --line-end crlf "menu.$format" -o menu.crlf ||
            fail "$format back"
        cmp menu.crlf <(sed 's/$/\r/' menu.txt) || fail "$format round trip differs"
    done
    # Too long is counted in characters: 'café' is 4, though 5 bytes.
    expect_exit 1 --to-ebcdic --code-page 1141 --records fixed:3 menu.txt -o menu.f
    [ "$(text stderr.out)" = "ebcdic-convert: 'menu.txt': line 1 at character 0: longer than 3 characters, the most a fixed:3 record holds" ] ||
        fail "too long: $(text stderr.out)"
    [ "$(hex menu.f)" = "83 81 86 51 9f f5 40 40" ] || fail "too long changed OUTPUT"
    # Invalid UTF-8 in a record mode: the same one line.
    printf 'ok\nx\xff\n' >bad.txt
    expect_exit 1 --to-ebcdic --code-page 037 --records variable bad.txt
    [ "$(text stderr.out)" = "ebcdic-convert: 'bad.txt': line 2, column 2, byte 4: invalid UTF-8: byte FF never occurs in UTF-8" ] ||
        fail "invalid in records: $(text stderr.out)"
    expect_exit 0 --to-ebcdic --code-page 037 --records variable --substitute bad.txt
    [ "$(hex stdout.out)" = "00 06 00 00 96 92 00 06 00 00 a7 3f" ] || fail "SUB in records: $(hex stdout.out)"
    ;;
options)
    while IFS='|' read -r label args message; do
        read -ra words <<<"$args"
        expect_exit 2 "${words[@]}"
        grep -qxF "ebcdic-convert: $message" <(text stderr.out) || fail "$label: $(text stderr.out)"
    done <<'CASES'
unknown page|--to-ascii --code-page 850 in.bin|--code-page '850' is no code page known here (--list-code-pages lists them)
two pages|--to-ascii --code-page 037 --code-page 500 in.bin|more than one --code-page: '500'
encoding with ebcdic.dll|--to-ascii --encoding utf-8 in.bin|--encoding needs --code-page: the tables of ebcdic.dll convert bytes
encoding unknown|--to-ascii --code-page 037 --encoding utf-16 in.bin|--encoding 'utf-16' is neither utf-8 nor latin-1
Latin-1 with a euro page|--to-ascii --code-page 1140 --encoding latin-1 in.bin|--encoding latin-1: code page 1140 holds the euro sign, which Latin-1 lacks (use utf-8)
substitute to ASCII|--to-ascii --code-page 037 --substitute in.bin|--substitute needs --to-ebcdic from UTF-8 (--code-page P)
substitute with Latin-1|--to-ebcdic --code-page 037 --encoding latin-1 --substitute in.bin|--substitute needs --to-ebcdic from UTF-8 (--code-page P)
substitute with ebcdic.dll|--to-ebcdic --substitute in.bin|--substitute needs --to-ebcdic from UTF-8 (--code-page P)
list with a direction|--list-code-pages --to-ascii|--list-code-pages takes no other option
CASES
    expect_exit 0 --list-code-pages
    [ "$(text stdout.out | wc -l)" -eq 22 ] || fail "--list-code-pages: $(text stdout.out)"
    text stdout.out | grep -qx "037   USA, Canada, Netherlands, Portugal, Brazil, Australia" || fail "no 037 in the list"
    text stdout.out | grep -q "^dll .*default" || fail "the list does not name the default"
    # The grid of the page: '[' is BA in 037, 4A in 500; 037 to UTF-8 has
    # the same grid as to Latin-1.
    expect_exit 0 --to-ebcdic --code-page 037 --table
    text stdout.out | grep -q "^5_  D7 D8 D9 E2 E3 E4 E5 E6 E7 E8 E9 BA E0 BB B0 6D$" || fail "037 grid: $(text stdout.out)"
    expect_exit 0 --to-ebcdic --code-page 500 --table
    text stdout.out | grep -q "^5_  D7 D8 D9 E2 E3 E4 E5 E6 E7 E8 E9 4A E0 5A 5F 6D$" || fail "500 grid"
    expect_exit 0 --to-ascii --code-page 1140 --swap-lf-nl --table
    text stdout.out | grep -q "^1_  10 11 12 13 9D 0A 08 87" || fail "swapped grid: $(text stdout.out)"
    text stdout.out | grep -q "U+20AC" || fail "no word of the euro slot"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0
