#!/usr/bin/env bash
# Standard input and output, also given as '-'.
. "$(dirname "$0")/init.sh"

printf 'ABC\n' | convert --to-ebcdic >piped.out || fail_ "pipe failed"
[ "$(hex piped.out)" = "c1 c2 c3 25" ] || fail_ "stdin to stdout gave $(hex piped.out)"
printf '\xc1\x25' | convert --to-ascii - >dash.out || fail_ "'-' failed"
[ "$(hex dash.out)" = "41 0a" ] || fail_ "'-' as INPUT gave $(hex dash.out)"
printf 'ABC\n' >input.txt
convert --to-ebcdic input.txt -o - >dash-output.out || fail_ "'-o -' failed"
[ "$(hex dash-output.out)" = "c1 c2 c3 25" ] || fail_ "'-o -' gave $(hex dash-output.out)"
[ -e ./- ] && fail_ "'-o -' made a file named '-'"
pass_
