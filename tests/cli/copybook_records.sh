#!/usr/bin/env bash
# --copybook in each record format (fixed by default, fixed:N, variable,
# blocked, spanned), both ways, against data files that copybook_fixtures.py
# builds from IBM's storage formats and the formats' definitions: records
# to the JSON Lines they hold, those lines back to the same bytes, and
# records through CSV back to the same bytes. And the options that change
# the values.
# usage: copybook_records.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/copybook_init.sh"

# The batch's CSV holds one layout, the first that --record-type names: its
# details, which are all that it writes back.
details_first=HDR-TYPE=D:BATCH-DETAIL,H:BATCH-HEADER,T:BATCH-TRAILER

# Each row: the copybook, the record options both ways, the options of
# --to-ebcdic alone (the block sizes that copybook_fixtures.py fills), the
# data file's format.
while IFS='|' read -r book records_options ebcdic_options format; do
    read -ra records <<<"$records_options"
    read -ra ebcdic <<<"$ebcdic_options"
    label="$book $format ${records[*]}"
    data=fx/$book.$format csv_data=fx/$book.$format
    types=() csv_types=()
    if [ "$book" = batch ]; then
        types=(--record-type "$batch_types") csv_types=(--record-type "$details_first")
        csv_data=fx/batch-details.$format
    fi
    to_ascii=(--to-ascii --copybook "$books/$book.cpy" "${records[@]}")
    to_ebcdic=(--to-ebcdic --copybook "$books/$book.cpy" "${records[@]}" "${ebcdic[@]}")

    convert "${to_ascii[@]}" "${types[@]}" --format jsonl "$data" -o out.jsonl 2>errors.txt ||
        fail_ "$label: to JSON Lines failed: $(cat errors.txt)"
    cmp -s out.jsonl "fx/$book.jsonl" || fail_ "$label: the JSON Lines differ: $(diff out.jsonl "fx/$book.jsonl" | head -3)"
    convert "${to_ebcdic[@]}" "${types[@]}" --format jsonl "fx/$book.jsonl" -o out.data 2>errors.txt ||
        fail_ "$label: JSON Lines to records failed: $(cat errors.txt)"
    cmp -s out.data "$data" || fail_ "$label: JSON Lines to records: the records differ from the fixture"

    convert "${to_ascii[@]}" "${csv_types[@]}" --format csv "$data" -o out.csv 2>errors.txt ||
        fail_ "$label: to CSV failed: $(cat errors.txt)"
    # RFC 4180: every row ends with CR LF.
    [ "$(grep -c $'\r$' out.csv)" -eq "$(wc -l <out.csv)" ] || fail_ "$label: a CSV row without CR LF"
    convert "${to_ebcdic[@]}" "${csv_types[@]}" --format csv out.csv -o out.data 2>errors.txt ||
        fail_ "$label: CSV to records failed: $(cat errors.txt)"
    cmp -s out.data "$csv_data" || fail_ "$label: records to CSV to records: the records differ"
done <<'CASES'
customer|||fixed
customer|--records fixed:209||fixed
customer|--records variable||variable
customer|--records blocked|--block-size 1000|blocked
customer|--records spanned|--block-size 150|spanned
orders|--records variable||variable
orders|--records blocked|--block-size 1000|blocked
orders|--records spanned|--block-size 150|spanned
batch|--records variable||variable
batch|--records blocked|--block-size 1000|blocked
batch|--records spanned|--block-size 150|spanned
CASES

# --line-end: JSON Lines with CR LF, CSV with LF, each read back.
while IFS='|' read -r text_format line_end; do
    convert --to-ascii --copybook "$books/customer.cpy" --format "$text_format" --line-end "$line_end" \
        fx/customer.fixed -o out.text || fail_ "$text_format --line-end $line_end failed"
    crs=$(grep -c $'\r$' out.text)
    if [ "$line_end" = crlf ]; then
        [ "$crs" -eq "$(wc -l <out.text)" ] || fail_ "$text_format --line-end crlf: a line without CR LF"
    else
        [ "$crs" -eq 0 ] || fail_ "$text_format --line-end lf: $crs lines end with CR LF"
    fi
    convert --to-ebcdic --copybook "$books/customer.cpy" --format "$text_format" out.text -o out.data ||
        fail_ "$text_format --line-end $line_end: back to records failed"
    cmp -s out.data fx/customer.fixed || fail_ "$text_format --line-end $line_end: the records differ"
done <<'CASES'
jsonl|crlf
csv|lf
CASES

# The options that change values, both ways (--keep-spaces is read only
# --to-ascii; the spaces it keeps are written back as the padding they
# were): a record of text (A, the bytes 4A and 9F, spaces) and a COMP-2.
printf '       01  R.\n           05  T   PIC X(6).\n           05  F   COMP-2.\n' >values.cpy
while IFS='|' read -r label options record line; do
    read -ra words <<<"$options"
    read -ra back <<<"${options/--keep-spaces/}"
    # shellcheck disable=SC2059
    printf "$record" >value.data
    convert --to-ascii --copybook values.cpy --format jsonl "${words[@]}" value.data -o value.jsonl ||
        fail_ "$label: to JSON Lines failed"
    [ "$(cat value.jsonl)" = "$line" ] || fail_ "$label: gave '$(cat value.jsonl)', expected '$line'"
    convert --to-ebcdic --copybook values.cpy --format jsonl "${back[@]}" value.jsonl -o value.back ||
        fail_ "$label: back to records failed"
    cmp -s value.back value.data || fail_ "$label: back to $(hex value.back), expected $(hex value.data)"
done <<'CASES'
code page 037 and hexadecimal floating point by default||\xc1\x4a\x9f\x40\x40\x40\x41\x10\x00\x00\x00\x00\x00\x00|{"T":"A¢¤","F":1}
--keep-spaces|--keep-spaces|\xc1\x4a\x9f\x40\x40\x40\x41\x10\x00\x00\x00\x00\x00\x00|{"T":"A¢¤   ","F":1}
--float ieee|--float ieee|\xc1\x4a\x9f\x40\x40\x40\x3f\xf0\x00\x00\x00\x00\x00\x00|{"T":"A¢¤","F":1}
--code-page 273|--code-page 273|\xc1\x4a\x9f\x40\x40\x40\x41\x10\x00\x00\x00\x00\x00\x00|{"T":"AÄ¤","F":1}
--code-page 1140|--code-page 1140|\xc1\x4a\x9f\x40\x40\x40\x41\x10\x00\x00\x00\x00\x00\x00|{"T":"A¢€","F":1}
CASES
pass_
