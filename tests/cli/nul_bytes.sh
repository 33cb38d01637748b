#!/usr/bin/env bash
# NUL bytes are converted like any other byte.
. "$(dirname "$0")/init.sh"

printf 'a\0b\0\0' >zero-bytes.bin
convert --to-ebcdic zero-bytes.bin -o zero-bytes.out || fail_ "conversion failed"
[ "$(hex zero-bytes.out)" = "81 00 82 00 00" ] || fail_ "got $(hex zero-bytes.out)"
pass_
