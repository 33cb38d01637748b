#!/usr/bin/env bash
# A failed write ends the program with a message and status 1.
. "$(dirname "$0")/init.sh"

while IFS='|' read -r label args; do
    read -ra words <<<"$args"
    convert "${words[@]}" >/dev/full 2>full.err
    status=$?
    [ "$status" -eq 1 ] || fail_ "$label into /dev/full: exited $status: $(cat full.err)"
    grep -q 'cannot write standard output' full.err || fail_ "$label: message: $(cat full.err)"
done <<'CASES'
--help|--help
--version|--version
--table|--to-ascii --table
CASES

# The write fails while the reader waits for more input.
mkfifo slow.fifo
{ printf 'a'; exec sleep 600; } >slow.fifo &
background+=($!)
timeout 20 "${runner[@]}" "$program" --to-ebcdic <slow.fifo >/dev/full 2>slow.err
status=$?
[ "$status" -ne 124 ] || fail_ "a failed write waited for more input"
[ "$status" -eq 1 ] || fail_ "a failed write exited $status: $(cat slow.err)"
grep -q 'cannot write standard output' slow.err || fail_ "message: $(cat slow.err)"

# A device that fails, given with -o.
device=/dev/full
if is_root; then
    mknod full.device c 1 7 || framework_failure_ "mknod failed"
    device=full.device
fi
printf 'ABC\n' >input.txt
convert --to-ebcdic input.txt -o "$device" 2>device.err && fail_ "-o $device reported success"
grep -qF "cannot write '$device'" device.err || fail_ "message: $(cat device.err)"
[ -c "$device" ] || fail_ "$device is no longer a device"
pass_
