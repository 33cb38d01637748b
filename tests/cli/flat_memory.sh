#!/usr/bin/env bash
# Memory stays flat in every mode over about 1 GiB.
. "$(dirname "$0")/init.sh"

# About 1 GiB in each mode, read from a sparse file (which costs no disk)
# or a pipe; the last row writes 32760 bytes for each byte it reads.
truncate -s 1G sparse.bin
truncate -s $((80 * 13421772)) records.bin
lines() { yes 'A line of text, as a report or a program would have it.' | head -c 1G; }
empty_lines() { yes '' | head -c 32768; }
blocks() { lines | "$program" --to-ebcdic --records blocked; }
while IFS='|' read -r label producer args; do
    read -ra words <<<"$args"
    # (yes ends by SIGPIPE: only the program's status counts.)
    $producer | /usr/bin/time -f '%M' -o rss.txt "$program" "${words[@]}" >/dev/null
    [ "${PIPESTATUS[1]}" -eq 0 ] || fail_ "$label: conversion failed"
    rss_kib=$(tail -1 rss.txt)
    echo "$label: peak resident memory $rss_kib KiB"
    [ "$rss_kib" -lt 8192 ] || fail_ "$label: peak resident memory $rss_kib KiB"
done <<'CASES'
bytes|cat sparse.bin|--to-ebcdic
fixed:80 to lines|cat records.bin|--to-ascii --records fixed:80
lines to variable records|lines|--to-ebcdic --records variable
blocked records to lines|blocks|--to-ascii --records blocked
empty lines to fixed:32760 records|empty_lines|--to-ebcdic --records fixed:32760
CASES
pass_
