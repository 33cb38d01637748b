#!/usr/bin/env bash
# Copybooks, their COPY members and data files whose names are outside
# ASCII (and outside any ANSI code page: the Windows program takes UTF-16
# arguments), both ways and in messages.
# usage: copybook_names.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/copybook_init.sh"

mkdir -p 書庫 && cp "$books/customer.cpy" 書庫/顧客.cpy &&
    cp "$books/orders.cpy" "$books/ordaddr.cpy" 書庫/ &&
    cp fx/customer.fixed データ.dat && cp fx/orders.variable заказы.dat || framework_failure_ "cannot copy the fixtures"

convert --layout --copybook 書庫/顧客.cpy >layout.txt || fail_ "--layout failed"
grep -q '^01 CUSTOMER-MASTER ' layout.txt || fail_ "--layout listed: $(head -2 layout.txt)"
convert --to-ascii --copybook 書庫/顧客.cpy --format jsonl データ.dat -o 出力.jsonl || fail_ "--to-ascii failed"
cmp -s 出力.jsonl fx/customer.jsonl || fail_ "the JSON Lines differ"
convert --to-ebcdic --copybook 書庫/顧客.cpy --format jsonl 出力.jsonl -o 戻り.dat || fail_ "--to-ebcdic failed"
cmp -s 戻り.dat fx/customer.fixed || fail_ "the records differ"
# A COPY member is found beside its copybook, in a folder so named.
convert --to-ascii --copybook 書庫/orders.cpy --records variable --format jsonl заказы.dat -o заказы.jsonl ||
    fail_ "a COPY member in 書庫: failed"
cmp -s заказы.jsonl fx/orders.jsonl || fail_ "a COPY member in 書庫: the JSON Lines differ"

# Messages name them as given.
printf '       01  R.\n           05  A PIC 9(3)Q.\n' >書庫/壊れ.cpy
expect_exit 1 bad.err --layout --copybook 書庫/壊れ.cpy
[ "$(tr -d '\r' <bad.err)" = "ebcdic-convert: 書庫/壊れ.cpy:2:22: PICTURE 9(3)Q: 'Q' is not a picture symbol" ] ||
    fail_ "a bad copybook: said '$(cat bad.err)'"
expect_exit 1 missing.err --to-ascii --copybook 欠落.cpy --format csv データ.dat
[ "$(tr -d '\r' <missing.err)" = "ebcdic-convert: cannot read the copybook '欠落.cpy': No such file or directory" ] ||
    fail_ "a missing copybook: said '$(cat missing.err)'"
head -c 100 データ.dat >短い.dat
expect_exit 1 short.err --to-ascii --copybook 書庫/顧客.cpy --format csv 短い.dat
[ "$(tr -d '\r' <short.err)" = "ebcdic-convert: '短い.dat': record 1 at byte 0: the last record has 100 bytes, not 209" ] ||
    fail_ "invalid data: said '$(cat short.err)'"
pass_
