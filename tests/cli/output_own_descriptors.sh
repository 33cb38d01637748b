#!/usr/bin/env bash
# /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name the
# program's own descriptors, written as they are (as '-o -' is): appending
# and grouping keep what was there.
. "$(dirname "$0")/init.sh"

native || skip_ "/dev/stdout and /dev/fd: natively only"
printf 'ABC\n' >input.txt
want="c1 c2 c3 25"
log="6c 6f 67 0a"  # "log\n"

printf 'log\n' >appended.log
convert --to-ebcdic input.txt -o /dev/stdout >>appended.log || fail_ "-o /dev/stdout failed"
[ "$(hex appended.log)" = "$log $want" ] || fail_ "-o /dev/stdout >> gave $(hex appended.log)"

{ printf 'log\n'; convert --to-ebcdic input.txt -o /dev/stdout; printf 'log\n'; } >grouped.log ||
    fail_ "-o /dev/stdout in a group failed"
[ "$(hex grouped.log)" = "$log $want $log" ] || fail_ "the group gave $(hex grouped.log)"

printf 'log\n' >descriptor.log
convert --to-ebcdic input.txt -o /dev/fd/3 3>>descriptor.log || fail_ "-o /dev/fd/3 failed"
convert --to-ebcdic input.txt -o /proc/self/fd/3 3>>descriptor.log || fail_ "-o /proc/self/fd/3 failed"
[ "$(hex descriptor.log)" = "$log $want $want" ] || fail_ "/dev/fd/3 and /proc/self/fd/3 gave $(hex descriptor.log)"

printf 'log\n' >error.log
convert --to-ebcdic input.txt -o /dev/stderr 2>>error.log || fail_ "-o /dev/stderr failed"
[ "$(hex error.log)" = "$log $want" ] || fail_ "-o /dev/stderr gave $(hex error.log)"

expect_exit 1 closed.err --to-ebcdic input.txt -o /dev/fd/9
[ "$(cat closed.err)" = "ebcdic-convert: cannot write '/dev/fd/9': Bad file descriptor" ] ||
    fail_ "a descriptor not open: $(cat closed.err)"

# Its own input, as with '-o -'.
convert --to-ebcdic input.txt -o /dev/stdout >>input.txt 2>own.err && fail_ "INPUT onto itself was accepted"
grep -qxF "ebcdic-convert: 'input.txt' is also standard output" own.err || fail_ "message: $(cat own.err)"
[ "$(cat input.txt)" = "ABC" ] || fail_ "input.txt was changed: $(hex input.txt)"
pass_
