#!/usr/bin/env bash
# Memory stays flat with a code page and UTF-8, over about 1 GiB each way,
# the euro row writing three bytes for each it reads; mixed Japanese text in
# 930 both ways, in bytes and in records, one of them shifting at every
# other character.
. "$(dirname "$0")/code_pages_init.sh"

truncate -s 1G sparse.bin
utf8_lines() { yes 'Grüße aus Köln, 10 € — à bientôt.' | head -c 1G; }
euros() { tr '\0' '\237' <sparse.bin; }
records() { utf8_lines | "$program" --to-ebcdic --code-page 1141 --substitute --records variable 2>/dev/null; }
japanese() { yes '東京タワーは高さ333mの電波塔です。カタカナ ｶﾀｶﾅ ABC' | head -c 1G; }
shifting() { yes 'a東b京c' | head -c 1G; }
cp930() { japanese | "$program" --to-ebcdic --code-page 930; }
records930() { japanese | "$program" --to-ebcdic --code-page 930 --records variable; }
while IFS='|' read -r label producer args; do
    read -ra words <<<"$args"
    # (yes ends by SIGPIPE: only the program's status counts.)
    $producer | /usr/bin/time -f '%M' -o rss.txt "$program" "${words[@]}" >/dev/null 2>convert.err
    [ "${PIPESTATUS[1]}" -eq 0 ] || fail_ "$label: conversion failed: $(cat convert.err)"
    rss_kib=$(tail -1 rss.txt)
    echo "$label: peak resident memory $rss_kib KiB"
    [ "$rss_kib" -lt 8192 ] || fail_ "$label: peak resident memory $rss_kib KiB"
done <<'CASES'
UTF-8 to 1141, one SUB a line|utf8_lines|--to-ebcdic --code-page 1141 --substitute
1140 euro signs to UTF-8|euros|--to-ascii --code-page 1140
Latin-1 to 500|cat sparse.bin|--to-ebcdic --code-page 500 --encoding latin-1
UTF-8 lines to variable records|utf8_lines|--to-ebcdic --code-page 1141 --substitute --records variable
variable records to UTF-8 lines|records|--to-ascii --code-page 1141 --records variable
Japanese to 930|japanese|--to-ebcdic --code-page 930
Japanese shifting at each character to 930|shifting|--to-ebcdic --code-page 930
930 to Japanese|cp930|--to-ascii --code-page 930
Japanese lines to 930 records|japanese|--to-ebcdic --code-page 930 --records variable
930 records to Japanese lines|records930|--to-ascii --code-page 930 --records variable
CASES
pass_
