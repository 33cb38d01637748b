#!/usr/bin/env bash
# Every byte value through each table, against the reference tables.
. "$(dirname "$0")/init.sh"

convert --to-ebcdic "$fixtures/all-bytes.bin" -o to-ebcdic.out || fail_ "--to-ebcdic failed"
cmp to-ebcdic.out "$fixtures/all-bytes.to-ebcdic.bin" || fail_ "--to-ebcdic differs from the table"
convert --to-ascii "$fixtures/all-bytes.bin" -o to-ascii.out || fail_ "--to-ascii failed"
cmp to-ascii.out "$fixtures/all-bytes.to-ascii.bin" || fail_ "--to-ascii differs from the table"
pass_
