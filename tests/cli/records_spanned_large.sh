#!/usr/bin/env bash
# A logical record of 100 MB, both ways, in flat memory.
# usage: records_spanned_large.sh PROGRAM FIXTURES VERSION WORKDIR
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/init.sh"
native || skip_ "resident memory is measured natively"
[ -x /usr/bin/time ] || framework_failure_ "needs /usr/bin/time"
line() { head -c 100000000 /dev/zero | tr '\0' 'q'; echo; }
peak() {
    local kib
    kib=$(tail -1 rss.txt)
    echo "$1: peak resident memory $kib KiB"
    [ "$kib" -lt 8192 ] || fail_ "$1: peak resident memory $kib KiB"
}
line | /usr/bin/time -f '%M' -o rss.txt "$program" --to-ebcdic --records spanned >big.vbs ||
    fail_ "--to-ebcdic failed"
peak "a 100 MB line to spanned records"
# 100000000 data bytes in segments of at most 32752 bytes, 8 bytes of BDW
# and SDW each.
blocks=$(( (100000000 + 32751) / 32752 ))
[ "$(stat -c %s big.vbs)" -eq $((100000000 + 8 * blocks)) ] || fail_ "big.vbs has $(stat -c %s big.vbs) bytes"
/usr/bin/time -f '%M' -o rss.txt "$program" --to-ascii --records spanned big.vbs >big.txt ||
    fail_ "--to-ascii failed"
peak "a 100 MB spanned record to a line"
cmp -s big.txt <(line) || fail_ "the line came back changed"
rm -f big.vbs big.txt
pass_
