#!/usr/bin/env bash
# A replaced file keeps its extended attributes.
. "$(dirname "$0")/init.sh"

native || skip_ "extended attributes: natively only"
printf 'ABC\n' >data.txt
setfattr -n user.origin -v host data.txt 2>/dev/null || skip_ "extended attributes: this file system takes none"
convert --to-ebcdic data.txt -o data.txt || fail_ "conversion failed"
[ "$(getfattr --only-values -n user.origin data.txt 2>/dev/null)" = host ] ||
    fail_ "the extended attribute was lost"
[ "$(hex data.txt)" = "c1 c2 c3 25" ] || fail_ "data.txt holds $(hex data.txt)"
pass_
