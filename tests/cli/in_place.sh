#!/usr/bin/env bash
# INPUT converted in place (-o INPUT), with no temporary file left.
. "$(dirname "$0")/init.sh"

mkdir folder && cp "$fixtures/all-bytes.bin" folder/data.bin
convert --to-ebcdic folder/data.bin -o folder/data.bin || fail_ "in-place conversion failed"
cmp folder/data.bin "$fixtures/all-bytes.to-ebcdic.bin" || fail_ "in-place result differs"
no_temporary_files folder
pass_
