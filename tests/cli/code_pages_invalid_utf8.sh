#!/usr/bin/env bash
# Invalid UTF-8: refused with one line and OUTPUT kept, or as many SUBs as
# ICU writes replacement characters with --substitute.
. "$(dirname "$0")/code_pages_init.sh"

# Each refused with one line, exit 1, and a file OUTPUT left as it was.
while IFS='|' read -r label bytes message; do
    printf 'ok\nab%b\n' "$bytes" >bad.txt
    printf 'old\n' >kept.out
    expect_exit 1 stderr.out --to-ebcdic --code-page 037 bad.txt -o kept.out
    [ "$(text stderr.out)" = "ebcdic-convert: 'bad.txt': line 2, column 3, byte 5: $message" ] ||
        fail_ "$label: $(text stderr.out)"
    [ "$(cat kept.out)" = old ] || fail_ "$label: OUTPUT changed"
    expect_exit 0 stderr.out --to-ebcdic --code-page 037 --substitute bad.txt -o kept.out
    grep -qx "ebcdic-convert: [1-9][0-9]* EBCDIC SUB (0x3F) written: .*" <(text stderr.out) ||
        fail_ "$label: --substitute said $(text stderr.out)"
    # As many SUBs as ICU writes replacement characters.
    subs=$(uconv -f UTF-8 -t UTF-16BE --callback substitute bad.txt | od -An -v -tx1 | tr -d ' \n' |
           grep -o 'fffd' | wc -l)
    [ "$(od -An -v -tx1 kept.out | tr ' ' '\n' | grep -c 3f)" -eq "$subs" ] || fail_ "$label: not $subs SUBs"
    [ "$(text stderr.out)" = "ebcdic-convert: $subs EBCDIC SUB (0x3F) written: one for each character the page lacks and each ill-formed UTF-8 sequence" ] ||
        fail_ "$label: count $(text stderr.out), ICU replaced $subs"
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
expect_exit 1 stderr.out --to-ebcdic --code-page 500 end.txt -o end.ebc
[ "$(text stderr.out)" = "ebcdic-convert: 'end.txt': line 1, column 3, byte 2: invalid UTF-8: F0 9F 98 starts a sequence of 4 bytes that is cut short" ] ||
    fail_ "end of input: $(text stderr.out)"
[ -e end.ebc ] && fail_ "end of input: OUTPUT written"
pass_
