#!/usr/bin/env bash
# Invalid data in records read through a copybook: by default the message
# (the record's number, its byte in the input, the item's path, its bytes in
# hex and why), status 1 and OUTPUT as it was; with --invalid null, null for
# the item, the count on standard error, and every other record as without
# the fault.
# usage: copybook_invalid.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/copybook_init.sh"

# bytes_of 'HH HH*N ...': the bytes, HH*N for N of them.
bytes_of() {
    local token count
    for token in $1; do
        count=1
        [[ $token == *'*'* ]] && count=${token#*\*}
        for ((i = 0; i < count; i++)); do printf "\\x${token%%\**}"; done
    done
}

# Each row: the copybook and its data file in fx/, the options, where the
# fault goes (a byte offset in the file, or end to add a record), its bytes,
# the message after the file's name, and what --invalid null does: the
# count of nulls and the item written as null in the faulty record, or
# fails where the record cannot be read at all.
while IFS='|' read -r label book data options at fault message nulls item; do
    read -ra extra <<<"$options"
    [ "$book" = batch ] && extra+=(--record-type "$batch_types")
    cp "fx/$data" bad.dat || framework_failure_ "no fx/$data"
    if [ "$at" = end ]; then
        bytes_of "$fault" >>bad.dat
    else
        bytes_of "$fault" | dd of=bad.dat bs=1 seek="$at" conv=notrunc status=none
    fi
    args=(--to-ascii --copybook "$books/$book.cpy" --format jsonl "${extra[@]}")
    keep_me kept
    expect_exit 1 invalid.err "${args[@]}" bad.dat -o kept
    [ "$(tr -d '\r' <invalid.err)" = "ebcdic-convert: 'bad.dat': $message" ] ||
        fail_ "$label: said '$(cat invalid.err)', expected '$message'"
    [ "$(cat kept)" = "keep me" ] || fail_ "$label: OUTPUT changed"
    no_temporary_files

    record=${message%% at byte*}
    record=${record#record }
    if [ "$nulls" = fails ]; then
        expect_exit 1 null.err "${args[@]}" --invalid null bad.dat
        [ "$(tr -d '\r' <null.err)" = "ebcdic-convert: 'bad.dat': $message" ] ||
            fail_ "$label, --invalid null: said '$(cat null.err)'"
        continue
    fi
    convert "${args[@]}" "fx/$data" -o good.jsonl || fail_ "$label: the file without the fault failed"
    convert "${args[@]}" --invalid null bad.dat -o nulls.jsonl 2>null.err ||
        fail_ "$label, --invalid null: failed: $(cat null.err)"
    [ "$nulls" -eq 1 ] && counted="1 value" || counted="$nulls values"
    [ "$(tr -d '\r' <null.err)" = "ebcdic-convert: $counted written as null for invalid data" ] ||
        fail_ "$label, --invalid null: said '$(cat null.err)', expected $counted"
    sed -n "${record}p" nulls.jsonl | grep -qF "\"$item\":null" ||
        fail_ "$label, --invalid null: no null for $item in record $record: $(sed -n "${record}p" nulls.jsonl)"
    cmp -s <(sed "${record}d" nulls.jsonl) <(sed "${record}d" good.jsonl) ||
        fail_ "$label, --invalid null: records other than $record changed"
done <<'CASES'
a packed digit nibble over 9|customer|customer.fixed||347|00 00 0A 00 00 0C|record 2 at byte 209: CUSTOMER-MASTER.CUST-BALANCE (record bytes 139 to 144) holds 00 00 0A 00 00 0C: nibble A is not a digit|1|CUST-BALANCE
a packed sign nibble|customer|customer.fixed||353|00 00 00 01|record 2 at byte 209: CUSTOMER-MASTER.CUST-CREDIT-LIMIT (record bytes 145 to 148) holds 00 00 00 01: the sign nibble 1 is not C, A, E, F, D or B|1|CUST-CREDIT-LIMIT
a zoned byte of another zone|customer|customer.fixed||420|F1 F2 F3 F4 C5 F6 F7 F8|record 3 at byte 418: CUSTOMER-MASTER.CUST-KEY.CUST-NUMBER (record bytes 3 to 10) holds F1 F2 F3 F4 C5 F6 F7 F8: byte C5 has zone C, not F|1|CUST-NUMBER
a zoned byte without a digit|customer|customer.fixed||420|F1 FA F3 F4 F5 F6 F7 F8|record 3 at byte 418: CUSTOMER-MASTER.CUST-KEY.CUST-NUMBER (record bytes 3 to 10) holds F1 FA F3 F4 F5 F6 F7 F8: byte FA holds no digit|1|CUST-NUMBER
a zoned sign zone|customer|customer.fixed||168|F1 F2 F3 F4 F5 F6 37|record 1 at byte 0: CUSTOMER-MASTER.CUST-LAST-PAYMENT (record bytes 169 to 175) holds F1 F2 F3 F4 F5 F6 37: the sign zone 3 is not C, A, E, F, D or B|1|CUST-LAST-PAYMENT
a separate sign that is neither + nor -|customer|customer.variable|--records variable|1020|4B F1 F2 F3|record 5 at byte 852: CUSTOMER-MASTER.CUST-RATING (record bytes 165 to 168) holds 4B F1 F2 F3: the sign byte 4B is neither + (4E) nor - (60)|1|CUST-RATING
a count past its OCCURS range|orders|orders.variable|--records variable|80|00 0D|record 1 at byte 0: ORDER-RECORD.ORDER-LINE-COUNT (record bytes 77 to 78) holds 00 0D: the count 13 is outside 1 to 12 of its table|26|ORDER-LINE-COUNT
a count below its OCCURS range|orders|orders.blocked|--records blocked|84|00 00|record 1 at byte 4: ORDER-RECORD.ORDER-LINE-COUNT (record bytes 77 to 78) holds 00 00: the count 0 is outside 1 to 12 of its table|2|ORDER-LINE-COUNT
a record shorter than its layout|customer|customer.variable|--records variable|end|00 68 00 00 40*100|record 21 at byte 4260: the record has 100 bytes, too few for CUSTOMER-MASTER.CUST-ADDRESS.ADDR-CITY (record bytes 101 to 120)|16|ADDR-CITY
a short last fixed record|customer|customer.fixed||end|40*29|record 21 at byte 4180: the last record has 29 bytes, not 209|fails|
a record type that names no record|batch|batch.spanned|--records spanned|52|E7|record 2 at byte 48: HDR-TYPE is 'X', which names no record|fails|
an IEEE NaN|batch|batch.variable|--records variable --float ieee|88|7F F8 00*6|record 2 at byte 44: BATCH-DETAIL.DTL-FACTOR (record bytes 41 to 48) holds 7F F8 00 00 00 00 00 00: an IEEE infinity or NaN, which has no number|1|DTL-FACTOR
CASES

# A record longer than its layout is an error too.
cp fx/customer.variable long.dat && bytes_of "01 30 00 00 40*300" >>long.dat
keep_me kept
expect_exit 1 long.err --to-ascii --copybook "$books/customer.cpy" --format csv --records variable \
    long.dat -o kept
[ "$(tr -d '\r' <long.err)" = "ebcdic-convert: 'long.dat': record 21 at byte 4260: the record has 300 bytes, more than the 209 of CUSTOMER-MASTER" ] ||
    fail_ "a long record: said '$(cat long.err)'"
[ "$(cat kept)" = "keep me" ] || fail_ "a long record: OUTPUT changed"
pass_
