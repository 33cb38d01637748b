#!/usr/bin/env bash
# Standard descriptors that the program is started without: no file it
# opens takes their place, and using a closed standard stream fails as it
# would have, with status 1 and a message.
. "$(dirname "$0")/init.sh"

native || skip_ "closed descriptors: natively only"
printf 'ABC\n' >input.txt
while IFS='|' read -r label redirection message args; do
    read -ra words <<<"$args"
    eval "\"\$program\" \"\${words[@]}\" $redirection" 2>closed.err
    status=$?
    [ "$status" -eq 1 ] || fail_ "$label: exited $status, expected 1: $(cat closed.err)"
    [ "$(cat closed.err)" = "ebcdic-convert: $message" ] || fail_ "$label: message: $(cat closed.err)"
done <<'CASES'
a conversion to closed standard output|>&-|cannot write standard output: Bad file descriptor|--to-ebcdic input.txt
-o /dev/stdout when it is closed|>&-|cannot write standard output: Bad file descriptor|--to-ebcdic input.txt -o /dev/stdout
--help to closed standard output|>&-|cannot write standard output: Bad file descriptor|--help
from closed standard input|<&- >/dev/null|cannot read standard input: Bad file descriptor|--to-ebcdic
/dev/stdin when it is closed|<&- >/dev/null|cannot read '/dev/stdin': Bad file descriptor|--to-ebcdic /dev/stdin
/proc/self/fd/0 when it is closed|<&- >/dev/null|cannot read '/proc/self/fd/0': Bad file descriptor|--to-ebcdic /proc/self/fd/0
CASES

# With standard output and error closed, OUTPUT is written and nothing
# else lands in it.
"$program" --to-ebcdic input.txt -o output.ebc >&- 2>&- || fail_ "with 1 and 2 closed: exited $?"
[ "$(hex output.ebc)" = "c1 c2 c3 25" ] || fail_ "with 1 and 2 closed, output.ebc holds $(hex output.ebc)"
pass_
