#!/usr/bin/env bash
# Malformed records and lines: status 1 and one message, OUTPUT kept, and
# the program ends at once while its input stays open.
. "$(dirname "$0")/init.sh"

# One row for each format and each kind of fault (the framer's own tests
# hold every case). Each row: the options, the input as a printf format,
# and the message after "ebcdic-convert: ". OUTPUT stays as it was.
printf 'keep me' >kept.out
while IFS='|' read -r label args input message; do
    # shellcheck disable=SC2059
    printf "$input" >bad.in
    read -ra words <<<"$args"
    convert "${words[@]}" -o kept.out <bad.in >/dev/null 2>malformed.err
    status=$?
    [ "$status" -eq 1 ] || fail_ "$label: exited $status, expected 1: $(cat malformed.err)"
    [ "$(tr -d '\r' <malformed.err)" = "ebcdic-convert: $message" ] ||
        fail_ "$label: message: $(cat malformed.err)"
    [ "$(cat kept.out)" = "keep me" ] || fail_ "$label: OUTPUT was changed"
    no_temporary_files
done <<'CASES'
fixed: size not a multiple of N|--to-ascii --records fixed:4 bad.in|\xc1\xc2\xc3\xc4\xc1\xc2|'bad.in': record 2 at byte 4: the last record has 2 bytes, not 4
variable: RDW length below 4|--to-ascii --records variable bad.in|\x00\x06\x00\x00\xc1\xc2\x00\x02\x00\x00|'bad.in': record 2 at byte 6: the RDW gives length 2, outside 4 to 32760
variable: EBCDIC LF in the data, on standard input|--to-ascii --records variable|\x00\x06\x00\x00\xc1\x25|standard input: record 1 at byte 0: holds EBCDIC 0x25 at byte 5, which becomes a line feed
blocked: BDW length below 8|--to-ascii --records blocked bad.in|\x00\x04\x00\x00\x00\x04\x00\x00|'bad.in': block 1 at byte 0: the BDW gives length 4, outside 8 to 32760
fixed: a line longer than N|--to-ebcdic --records fixed:4 bad.in|AB\nABCDE\n|'bad.in': line 2 at byte 3: longer than 4 bytes, the most a fixed:4 record holds
blocked: a line longer than the block size allows|--to-ebcdic --records blocked --block-size 100 bad.in|a\n%93s\r\n|'bad.in': line 2 at byte 2: longer than 92 bytes, the most a record in blocks of 100 bytes holds
CASES

# Malformed input ends the program at once, while the input is still
# open and may never end.
mkfifo slow.fifo
{ printf '\x00\x05\x00\x00\xc1\x00\x02\x00\x00'; exec sleep 600; } >slow.fifo &
background+=($!)
timeout 20 "${runner[@]}" "$program" --to-ascii --records variable <slow.fifo >/dev/null 2>slow.err
status=$?
[ "$status" -ne 124 ] || fail_ "malformed input waited for more input"
[ "$status" -eq 1 ] || fail_ "malformed input on an open pipe exited $status: $(cat slow.err)"
grep -qF 'standard input: record 2 at byte 5' slow.err || fail_ "message: $(cat slow.err)"
pass_
