#!/usr/bin/env bash
# Random bytes, larger than a chunk, there and back unchanged.
. "$(dirname "$0")/init.sh"

# 9 MiB less a byte, NUL bytes included: many times a chunk and the ring of
# chunks the stream passes through, with the last chunk part-filled.
head -c 9437183 /dev/urandom >original.bin
convert --to-ebcdic original.bin -o ebcdic.out || fail_ "--to-ebcdic failed"
[ "$(stat -c %s ebcdic.out)" -eq 9437183 ] || fail_ "output length differs from input"
cmp -s ebcdic.out original.bin && fail_ "conversion changed nothing"
convert --to-ascii ebcdic.out -o back.out || fail_ "--to-ascii failed"
cmp back.out original.bin || fail_ "round trip changed the data"
pass_
