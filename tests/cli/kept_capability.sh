#!/usr/bin/env bash
# A file capability, which any write clears, is set again at the end.
. "$(dirname "$0")/init.sh"

is_root && native || skip_ "file capability: root, natively, only"
printf 'ABC\n' >capable.txt
capability=0x0100000200200000000000000000000000000000  # cap_net_raw, effective
setfattr -n security.capability -v "$capability" capable.txt 2>/dev/null ||
    skip_ "file capability: this file system takes none"
convert --to-ebcdic capable.txt -o capable.txt || fail_ "conversion of capable.txt failed"
kept=$(getfattr -e hex -n security.capability capable.txt 2>/dev/null | sed -n 's/^security.capability=//p')
[ "$kept" = "$capability" ] || fail_ "the file capability became '$kept'"
pass_
