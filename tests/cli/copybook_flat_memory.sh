#!/usr/bin/env bash
# --copybook's memory stays under 16 MB however large the file: about
# 256 MiB in each direction and text format, repeated from the fixtures
# through a pipe. Then files whose other side is many times their size,
# which batches of a fixed input size would hold in every lane: short
# items with long names and control characters (escaped) to JSON Lines,
# and empty lines and rows to long records.
# usage: copybook_flat_memory.sh PROGRAM FIXTURES VERSION WORKDIR
. "$(dirname "$0")/copybook_init.sh"

# chunk FILE NAME: NAME holds FILE again and again, 4 MiB or more.
chunk() {
    cp "$1" "$2" || framework_failure_ "cannot copy $1"
    while [ "$(stat -c %s "$2")" -lt 4194304 ]; do
        cat "$2" "$2" >"$2.twice" && mv "$2.twice" "$2" || framework_failure_ "cannot make $2"
    done
}
# repeated NAME: NAME's chunk until about 256 MiB have gone by.
repeated() {
    local size times
    size=$(stat -c %s "chunk.$1")
    times=$(((268435456 + size - 1) / size))
    for ((i = 0; i < times; i++)); do cat "chunk.$1"; done
}
chunk fx/customer.fixed chunk.customer
chunk fx/customer.jsonl chunk.customer-jsonl
chunk fx/orders.variable chunk.orders
chunk fx/orders.jsonl chunk.orders-jsonl
convert --to-ascii --copybook "$books/customer.cpy" --format csv fx/customer.fixed -o customer.csv ||
    fail_ "customer to CSV failed"
# CSV has its header once: the rows alone are repeated after it.
tail -n +2 customer.csv >rows.csv && chunk rows.csv chunk.customer-csv
customer_csv() { head -1 customer.csv; repeated customer-csv; }

# A hundred one-byte items with 30-character names, a text item of 1000
# bytes, and one of 4000.
{
    echo "       01  SHORT-ITEMS."
    for ((i = 100; i < 200; i++)); do echo "           05  ITEM-WITH-A-LONG-LONG-NAME-$i PIC X."; done
} >short-items.cpy
printf '%s\n' "       01  CONTROLS." "           05  TEXT PIC X(1000)." >controls.cpy
printf '%s\n' "       01  WIDE." "           05  TEXT PIC X(4000)." >wide.cpy
# bytes COUNT OCTAL: COUNT bytes of the one given in octal.
bytes() { head -c "$1" /dev/zero | tr '\0' "\\$2"; }
empty_objects() { awk 'BEGIN { for (i = 0; i < 70000; i++) print "{}" }'; }
empty_rows() { awk 'BEGIN { print "TEXT"; for (i = 0; i < 70000; i++) print "" }'; }

while IFS='|' read -r label producer args; do
    read -ra words <<<"$args"
    # The whole input read, and a conversion of that size written.
    $producer | /usr/bin/time -f '%M' -o rss.txt "$program" "${words[@]}" 2>errors.txt | wc -c >written.txt
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[1]}" -eq 0 ] || fail_ "$label: conversion failed: $(cat errors.txt)"
    [ "${statuses[0]}" -eq 0 ] || fail_ "$label: the input was not read to its end"
    [ "$(cat written.txt)" -gt 67108864 ] || fail_ "$label: wrote $(cat written.txt) bytes"
    rss_kib=$(tail -1 rss.txt)
    echo "$label: peak resident memory $rss_kib KiB"
    [ "$rss_kib" -lt 16384 ] || fail_ "$label: peak resident memory $rss_kib KiB"
done <<CASES
fixed records to JSON Lines|repeated customer|--to-ascii --copybook $books/customer.cpy --format jsonl
fixed records to CSV|repeated customer|--to-ascii --copybook $books/customer.cpy --format csv
variable records of varying length to JSON Lines|repeated orders|--to-ascii --copybook $books/orders.cpy --records variable --format jsonl
JSON Lines to fixed records|repeated customer-jsonl|--to-ebcdic --copybook $books/customer.cpy --format jsonl
CSV to fixed records|customer_csv|--to-ebcdic --copybook $books/customer.cpy --format csv
JSON Lines to spanned records|repeated orders-jsonl|--to-ebcdic --copybook $books/orders.cpy --records spanned --format jsonl
short items with long names to JSON Lines|bytes 16777200 301|--to-ascii --copybook short-items.cpy --format jsonl
control characters to JSON Lines|bytes 33554000 001|--to-ascii --copybook controls.cpy --format jsonl
empty JSON objects to long records|empty_objects|--to-ebcdic --copybook wide.cpy --format jsonl
empty CSV rows to long records|empty_rows|--to-ebcdic --copybook wide.cpy --format csv
CASES
pass_
