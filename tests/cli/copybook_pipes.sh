#!/usr/bin/env bash
# --copybook from a pipe that gives its input in pieces, cut inside
# descriptor words, records, UTF-8 characters, quoted CSV fields and line
# ends: the same output as from the file. And --progress counts records,
# and on a failed run the lines that were written before the failure.
# usage: copybook_pipes.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/copybook_init.sh"

# The offset of the first byte BYTE (a $'...' string) in FILE.
first() { LC_ALL=C grep -abo -m1 "$2" "$1" | head -1 | cut -d: -f1; }

# The text the fixtures convert to and from, and where to cut it.
convert --to-ascii --copybook "$books/orders.cpy" --records variable --format csv fx/orders.variable \
    -o orders.csv || fail_ "orders to CSV failed"
e_acute=$(first fx/customer.jsonl $'\xc3') quote=$(first orders.csv '"') cr=$(first orders.csv $'\r')
[ -n "$e_acute" ] && [ -n "$quote" ] && [ -n "$cr" ] || framework_failure_ "no place to cut the text"
line=$(head -1 fx/customer.jsonl | wc -c)

# Each row: the options, the input, the output it must give, the cuts.
while IFS='|' read -r label args input output cuts; do
    read -ra words <<<"$args"
    mapfile -t at < <(tr ' ' '\n' <<<"$cuts" | sort -n)
    pieces "$input" "${at[@]}" | convert "${words[@]}" >out.piped 2>piped.err ||
        fail_ "$label: failed: $(cat piped.err)"
    cmp -s out.piped "$output" || fail_ "$label: the output differs from the whole file's"
done <<CASES
fixed records, cut inside records and at their ends|--to-ascii --copybook $books/customer.cpy --format jsonl|fx/customer.fixed|fx/customer.jsonl|1 100 209 210 500 627
variable records, cut in RDWs and data|--to-ascii --copybook $books/orders.cpy --records variable --format csv|fx/orders.variable|orders.csv|1 2 3 4 5 77 78 300
spanned records, cut in BDWs, SDWs and segments|--to-ascii --copybook $books/orders.cpy --records spanned --format jsonl|fx/orders.spanned|fx/orders.jsonl|1 3 5 7 9 100 150 152 155 1000
JSON Lines, cut in a UTF-8 character and at line ends|--to-ebcdic --copybook $books/customer.cpy --format jsonl|fx/customer.jsonl|fx/customer.fixed|1 $((e_acute + 1)) $((e_acute + 2)) $((line - 1)) $line
CSV, cut in a quoted field and in CR LF|--to-ebcdic --copybook $books/orders.cpy --records blocked --block-size 1000 --format csv|orders.csv|fx/orders.blocked|$((quote + 1)) $((quote + 2)) $((cr + 1)) $((cr + 2))
CASES

# --progress: the records in its totals, and in its reports while a slow
# pipe keeps the program waiting.
records=$(wc -l <fx/customer.jsonl)
while IFS='|' read -r label args input totals; do
    read -ra words <<<"$args"
    { cat "$input"; sleep 1.2; cat "$input"; } | convert "${words[@]}" --progress -o progress.out 2>progress.err ||
        fail_ "$label: failed: $(cat progress.err)"
    tr -d '\r' <progress.err >report.txt
    [[ "$(tail -1 report.txt)" =~ ^[0-9]+\ bytes\ in,\ [0-9]+\ bytes\ out,\ $totals,\  ]] ||
        fail_ "$label: totals '$(tail -1 report.txt)'"
    grep -qE "^[0-9.]+ [kMG]?B, [0-9.]+ [kMG]?B/s, $records records$" report.txt ||
        fail_ "$label: no report of the first $records records: $(cat report.txt)"
done <<CASES
records to JSON Lines|--to-ascii --copybook $books/customer.cpy --format jsonl|fx/customer.fixed|$((2 * records)) records in, $((2 * records)) lines out
JSON Lines to records|--to-ebcdic --copybook $books/customer.cpy --format jsonl|fx/customer.jsonl|$((2 * records)) lines in, $((2 * records)) records out
CASES

# 200 000 four-digit records, the 150 000th not a number: lines out are
# the 149 999 before it, though records past it have been read.
printf '%s\n' "       01  R." "           05  N PIC 9(4)." >digits.cpy
python3 -c "import sys; sys.stdout.buffer.write(b'\xf0\xf0\xf0\xf1' * 149999 + b'\xc1' * 4 + b'\xf0\xf0\xf0\xf2' * 50000)" \
    >digits.dat || framework_failure_ "cannot write digits.dat"
expect_exit 1 failed.err --to-ascii --copybook digits.cpy --format jsonl --progress digits.dat -o failed.out
totals=$(tr -d '\r' <failed.err | grep '^failed after')
[[ "$totals" =~ ,\ ([0-9]+)\ records\ in,\ ([0-9]+)\ lines\ out, ]] || fail_ "failed run: totals '$totals'"
[ "${BASH_REMATCH[2]}" -eq 149999 ] && [ "${BASH_REMATCH[1]}" -ge 150000 ] ||
    fail_ "failed run: '$totals', expected 149999 lines out and at least 150000 records in"
pass_
