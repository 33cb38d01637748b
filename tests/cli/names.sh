#!/usr/bin/env bash
# File names outside ASCII, and control characters escaped in messages.
. "$(dirname "$0")/init.sh"

# Names outside any ANSI code page (the Windows program takes UTF-16
# arguments), and a control character, shown escaped.
printf 'ABC\n' >日本.txt
convert --to-ebcdic 日本.txt -o файл.txt || fail_ "Unicode names failed"
[ "$(hex файл.txt)" = "c1 c2 c3 25" ] || fail_ "файл.txt holds $(hex файл.txt)"
expect_exit 1 missing.err --to-ebcdic 欠落.txt
grep -qF "cannot open '欠落.txt'" missing.err || fail_ "message: $(cat missing.err)"
expect_exit 1 newline.err --to-ebcdic $'new\nline.txt'
[ "$(wc -l <newline.err)" -eq 1 ] || fail_ "the name broke the message's line: $(cat newline.err)"
grep -qF "'new\nline.txt'" newline.err || fail_ "message: $(cat newline.err)"
pass_
