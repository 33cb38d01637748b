#!/usr/bin/env bash
# --progress: reports on standard error from a pipe and on a terminal, the
# totals at the end, and the converted bytes the same as without it.
# usage: progress.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/init.sh"

head -c 3000000 /dev/urandom >random.bin || framework_failure_ "no random bytes"
yes 'A line of a log, as a batch job writes it.' | head -n 50000 >lines.txt
# slowly FILE: gives FILE in four pieces over about 1.6 seconds.
slowly() {
    local size piece
    size=$(stat -c %s "$1")
    piece=$(((size + 3) / 4))
    for i in 0 1 2 3; do
        tail -c +$((i * piece + 1)) "$1" | head -c "$piece"
        sleep 0.4
    done
}

# Standard error is a pipe: one report a line, then the totals.
while IFS='|' read -r name input args; do
    read -ra words <<<"$args"
    convert "${words[@]}" "$input" -o plain.out 2>plain.err || fail_ "$name: failed without --progress"
    [ -s plain.err ] && fail_ "$name: wrote to standard error without --progress: $(cat plain.err)"
    slowly "$input" | convert "${words[@]}" --progress -o progress.out 2>progress.err ||
        fail_ "$name: failed with --progress"
    cmp -s plain.out progress.out || fail_ "$name: the output differs with --progress"
    tr -d '\r' <progress.err >report.txt
    size=$(stat -c %s "$input") out=$(stat -c %s plain.out)
    summary=$(tail -1 report.txt)
    case "$args" in
    *--to-ascii*--records*) counts=", 50000 records in, 50000 lines out" ;;
    *--records*) counts=", 50000 lines in, 50000 records out" ;;
    *) counts="" ;;
    esac
    [[ "$summary" =~ ^$size\ bytes\ in,\ $out\ bytes\ out$counts,\ [0-9.]+\ s,\ [0-9.]+\ [kMG]?B/s$ ]] ||
        fail_ "$name: last line '$summary'"
    reports=$(head -n -1 report.txt)
    [ -n "$reports" ] || fail_ "$name: no report while it ran"
    # At most twice a second: four pieces over 1.6 s give three or four.
    [ "$(wc -l <<<"$reports")" -le 4 ] || fail_ "$name: too many reports: $reports"
    while read -r report; do
        [[ "$report" =~ ^[0-9.]+\ [kMG]?B,\ [0-9.]+\ [kMG]?B/s(,\ [0-9]+\ records)?$ ]] ||
            fail_ "$name: report '$report'"
        [[ "$args" == *--records* ]] && [[ "$report" != *records ]] && fail_ "$name: no records in '$report'"
    done <<<"$reports"
done <<'CASES'
bytes|random.bin|--to-ebcdic
UTF-8 to code page 037|lines.txt|--to-ebcdic --code-page 037
lines to records|lines.txt|--to-ebcdic --records variable
CASES
convert --to-ebcdic --records variable lines.txt -o lines.v || fail_ "no records"
slowly lines.v | convert --to-ascii --records variable --progress -o progress.out 2>progress.err ||
    fail_ "records to lines: failed with --progress"
cmp -s progress.out lines.txt || fail_ "records to lines: the output differs with --progress"
tail -1 progress.err | grep -q ', 50000 records in, 50000 lines out, ' ||
    fail_ "records to lines: last line '$(tail -1 progress.err)'"

# A regular INPUT has a total: percent and time left, while the output
# waits on a slow reader.
head -c 20000000 /dev/zero >zeros.bin
convert --to-ebcdic --progress zeros.bin 2>progress.err | { sleep 1.2; cat >/dev/null; } ||
    fail_ "regular input: failed"
tr -d '\r' <progress.err | head -n -1 >reports.txt
[ -s reports.txt ] || fail_ "regular input: no report"
# Each report's percent is what it has read of the 20 MB, never less than
# the one before.
last=0
while read -r report; do
    [[ "$report" =~ ^([0-9.]+)\ ([kM]?)B\ of\ 20\.0\ MB\ \(([0-9]+)%\),\ [0-9.]+\ [kMG]?B/s,\ [0-9]+:[0-9]{2}:[0-9]{2}\ left$ ]] ||
        fail_ "regular input: report '$report'"
    percent=${BASH_REMATCH[3]}
    read_percent=$(awk -v amount="${BASH_REMATCH[1]}" -v unit="${BASH_REMATCH[2]}" \
        'BEGIN { scale = unit == "M" ? 1e6 : unit == "k" ? 1e3 : 1; printf "%d", amount * scale * 100 / 20e6 }')
    [ $((percent - read_percent)) -le 1 ] && [ $((read_percent - percent)) -le 1 ] ||
        fail_ "regular input: $percent% where the report read $read_percent%: '$report'"
    [ "$percent" -ge "$last" ] || fail_ "regular input: $percent% after $last%"
    last=$percent
done <reports.txt

# A run that fails says so in its last report line, before the reason,
# and counts one record in the singular.
printf '\x00\x06\x00\x00\xc1\xc2\x00\x02\x00\x00' >bad.v
convert --to-ascii --records variable --progress bad.v -o bad.out 2>progress.err && fail_ "a malformed input passed"
tr -d '\r' <progress.err >report.txt
[ "$(tail -1 report.txt)" = "ebcdic-convert: 'bad.v': record 2 at byte 6: the RDW gives length 2, outside 4 to 32760" ] ||
    fail_ "failed run: last line '$(tail -1 report.txt)'"
[[ "$(tail -2 report.txt | head -1)" =~ ^failed\ after\ 10\ bytes\ in,\ 0\ bytes\ out,\ 1\ record\ in,\ 1\ line\ out,\  ]] ||
    fail_ "failed run: totals '$(tail -2 report.txt | head -1)'"

# On a terminal each report overwrites the last, and the totals end the
# line; standard output stays clean. A pseudo-terminal reaches the program
# only natively.
if native; then
    command -v script >/dev/null || framework_failure_ "needs script (util-linux)"
    export program
    script -qec "(sleep 0.7; cat lines.txt) | \"\$program\" --to-ebcdic --progress --records variable -o terminal.out" \
        /dev/null >terminal.txt </dev/null || fail_ "on a terminal: failed"
    cmp -s terminal.out lines.v || fail_ "on a terminal: the output differs"
    grep -q $'^\r[0-9]' terminal.txt || fail_ "on a terminal: no report over the line: $(od -c terminal.txt | head)"
    [ "$(tr -cd '\n' <terminal.txt | wc -c)" -eq 1 ] ||
        fail_ "on a terminal: more than one line: $(od -c terminal.txt | head)"
    tr -d '\r' <terminal.txt | grep -q ' 50000 lines in, 50000 records out, ' || fail_ "on a terminal: no totals"
fi
pass_
