#!/usr/bin/env bash
# INPUT that is also standard output is refused.
. "$(dirname "$0")/init.sh"

printf 'ABC\n' >data.txt
convert --to-ebcdic data.txt >>data.txt 2>own.err && fail_ "INPUT appended to itself was accepted"
grep -q "'data.txt' is also standard output" own.err || fail_ "message: $(cat own.err)"
convert --to-ebcdic <data.txt >>data.txt 2>own.err && fail_ "standard input onto itself was accepted"
grep -q "standard input is also standard output" own.err || fail_ "message: $(cat own.err)"
[ "$(cat data.txt)" = "ABC" ] || fail_ "data.txt was changed: $(hex data.txt)"
pass_
