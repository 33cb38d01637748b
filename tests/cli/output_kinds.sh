#!/usr/bin/env bash
# Each kind of OUTPUT (FIFO, device, symlink, a long name) is written and
# stays the kind it was.
. "$(dirname "$0")/init.sh"

# Each kind of OUTPUT gets "ABC\n" in EBCDIC and stays the kind it was.
want="c1 c2 c3 25"
printf 'ABC\n' >input.txt

mkfifo pipe.fifo
cat pipe.fifo >from-pipe.out &
reader=$!
background+=("$reader")
timeout 20 "${runner[@]}" "$program" --to-ebcdic input.txt -o pipe.fifo || fail_ "-o FIFO failed"
[ -p pipe.fifo ] || fail_ "the FIFO was replaced"
wait "$reader"
[ "$(hex from-pipe.out)" = "$want" ] || fail_ "the FIFO's reader got $(hex from-pipe.out)"

# A device node of our own as root; as anyone else /dev/null, which a
# faulty program could not replace.
device=/dev/null
if is_root; then
    mknod null.device c 1 3 || framework_failure_ "mknod failed"
    device=null.device
fi
convert --to-ebcdic input.txt -o "$device" || fail_ "-o $device failed"
[ -c "$device" ] || fail_ "$device is no longer a device"
if ! native; then
    convert --to-ebcdic input.txt -o NUL || fail_ "-o NUL failed"
    [ -e NUL ] && fail_ "-o NUL made a file"
fi

printf 'ABC\n' >target.txt
ln -s target.txt link.txt
convert --to-ebcdic link.txt -o link.txt || fail_ "in place through a symlink failed"
[ -L link.txt ] || fail_ "the symlink was replaced"
[ "$(hex target.txt)" = "$want" ] || fail_ "the symlink's target holds $(hex target.txt)"

# The temporary name must fit beside a name at the length limit.
long_name=$(printf 'n%.0s' {1..236}).txt
convert --to-ebcdic input.txt -o "$long_name" || fail_ "a new file with a 240-byte name failed"
convert --to-ascii "$long_name" -o "$long_name" || fail_ "replacing a 240-byte name failed"
[ "$(cat "$long_name")" = "ABC" ] || fail_ "the 240-byte name holds $(hex "$long_name")"
no_temporary_files
pass_
