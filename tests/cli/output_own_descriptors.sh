#!/usr/bin/env bash
# /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N and
# what leads to them name the program's own descriptors, written as they
# are (as '-o -' is): appending and grouping keep what was there.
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

# Other names that lead to these descriptors, however the path is spelt or
# linked to: each is appended to, between the lines of its group.
ln -s /dev/stdout stdout.link || framework_failure_ "cannot make a symlink"
up=$(realpath --relative-to=. /) || framework_failure_ "no relative path to /"
while IFS='|' read -r output descriptor; do
    printf 'log\n' >spelt.log
    eval "{ printf 'log\n' >&$descriptor; convert --to-ebcdic input.txt -o \"\$output\";" \
         "printf 'log\n' >&$descriptor; } $descriptor>>spelt.log"
    [ "$(hex spelt.log)" = "$log $log $want $log" ] || fail_ "-o $output gave $(hex spelt.log)"
done <<CASES
/proc/thread-self/fd/1|1
/dev/./stdout|1
//dev/stdout|1
/dev//fd/1|1
$up/../dev/stdout|1
stdout.link|1
/proc/thread-self/fd/2|2
/dev/./fd/3|3
CASES

# The process's own number names its folder in /proc.
printf 'log\n' >numbered.log
sh -c 'exec "$0" --to-ebcdic input.txt -o "/proc/$$/fd/1"' "$program" >>numbered.log ||
    fail_ "-o /proc/PID/fd/1 failed"
[ "$(hex numbered.log)" = "$log $want" ] || fail_ "-o /proc/PID/fd/1 gave $(hex numbered.log)"

# A folder of the user's named fd holds files.
mkdir fd || framework_failure_ "cannot make fd"
convert --to-ebcdic input.txt -o fd/1 >fd.out || fail_ "-o fd/1 failed"
[ "$(hex fd/1)" = "$want" ] && [ ! -s fd.out ] || fail_ "-o fd/1 wrote $(hex fd/1), and $(hex fd.out) to standard output"

# Standard input's names are its descriptor too. A pipe's reading end
# cannot be written: the program fails, rather than opening the pipe
# again for writing and reading its own output back without end.
for output in /dev/stdin /dev/./fd/0; do
    for records in "" "--records variable"; do
        printf 'hello\n' | timeout 30 "$program" --to-ebcdic $records -o "$output" >/dev/null 2>stdin.err
        status=$?
        [ "$status" -eq 1 ] || fail_ "-o $output $records on a pipe exited $status: $(cat stdin.err)"
        [ "$(cat stdin.err)" = "ebcdic-convert: cannot write '$output': Bad file descriptor" ] ||
            fail_ "-o $output $records on a pipe: $(cat stdin.err)"
    done
done

expect_exit 1 closed.err --to-ebcdic input.txt -o /dev/fd/9
[ "$(cat closed.err)" = "ebcdic-convert: cannot write '/dev/fd/9': Bad file descriptor" ] ||
    fail_ "a descriptor not open: $(cat closed.err)"

# Its own input, as with '-o -'.
convert --to-ebcdic input.txt -o /dev/stdout >>input.txt 2>own.err && fail_ "INPUT onto itself was accepted"
grep -qxF "ebcdic-convert: 'input.txt' is also standard output" own.err || fail_ "message: $(cat own.err)"
[ "$(cat input.txt)" = "ABC" ] || fail_ "input.txt was changed: $(hex input.txt)"
pass_
