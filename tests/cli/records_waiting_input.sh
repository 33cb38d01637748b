#!/usr/bin/env bash
# Record modes write what they have framed as soon as the input has
# nothing more for now (a record fed alone through a pipe comes out while
# the pipe stays open), and a failed write ends them at once.
. "$(dirname "$0")/init.sh"

# Each row: the options, one record or line as a printf format, and what
# comes out of it (hex).
while IFS='|' read -r label args input want; do
    read -ra words <<<"$args"
    rm -f waiting.fifo && mkfifo waiting.fifo || framework_failure_ "mkfifo failed"
    # shellcheck disable=SC2059
    { printf "$input"; exec sleep 600; } >waiting.fifo &
    writer=$!
    background+=("$writer")
    "${runner[@]}" "$program" "${words[@]}" <waiting.fifo >waiting.out 2>waiting.err &
    reader=$!
    background+=("$reader")
    for _ in $(seq 200); do
        [ "$(hex waiting.out)" = "$want" ] && break
        sleep 0.05
    done
    [ "$(hex waiting.out)" = "$want" ] || fail_ "$label: after 10 s with the input open, got '$(hex waiting.out)'"
    kill "$reader" "$writer" 2>/dev/null
    wait "$reader" 2>/dev/null

    # The same into /dev/full: the write fails while the input is open.
    { printf "$input"; exec sleep 600; } >waiting.fifo &
    background+=($!)
    timeout 20 "${runner[@]}" "$program" "${words[@]}" <waiting.fifo >/dev/full 2>full.err
    status=$?
    [ "$status" -ne 124 ] || fail_ "$label: a failed write waited for more input"
    [ "$status" -eq 1 ] || fail_ "$label: a failed write exited $status: $(cat full.err)"
    grep -q 'cannot write standard output' full.err || fail_ "$label: message: $(cat full.err)"
done <<'CASES'
variable records to lines|--to-ascii --records variable|\x00\x06\x00\x00\xc1\xc2|41 42 0a
fixed records to lines|--to-ascii --records fixed:4|\xc1\xc2\x40\x40|41 42 0a
blocked records to lines|--to-ascii --records blocked|\x00\x0a\x00\x00\x00\x06\x00\x00\xc1\xc2|41 42 0a
lines to variable records|--to-ebcdic --records variable|AB\n|00 06 00 00 c1 c2
lines to fixed records|--to-ebcdic --records fixed:4|AB\n|c1 c2 40 40
spanned records to lines|--to-ascii --records spanned|\x00\x0a\x00\x00\x00\x06\x00\x00\xc1\xc2|41 42 0a
the first segment of a spanned record|--to-ascii --records spanned|\x00\x0a\x00\x00\x00\x06\x01\x00\xc1\xc2|41 42
a line that fills a spanned block and goes on|--to-ebcdic --records spanned --block-size 10|ABC|00 0a 00 00 00 06 01 00 c1 c2
print records to lines, the line end left to the next control|--to-ascii --records variable --asa|\x00\x07\x00\x00\xf0\xc1\xc2|0a 41 42
spanned print records to lines|--to-ascii --records spanned --asa|\x00\x0b\x00\x00\x00\x07\x00\x00\x40\xc1\xc2|41 42
lines to print records|--to-ebcdic --records variable --asa|AB\n|00 07 00 00 40 c1 c2
lines to fixed print records|--to-ebcdic --records fixed:4 --asa|AB\n\n\fC\n|40 c1 c2 40 40 40 40 40 f1 c3 40 40
UTF-8 lines to variable records|--to-ebcdic --code-page 1140 --records variable|\xc3\xa9\xe2\x82\xac\n|00 06 00 00 51 9f
variable records to UTF-8 lines|--to-ascii --code-page 1140 --records variable|\x00\x06\x00\x00\x51\x9f|c3 a9 e2 82 ac 0a
CASES
pass_
