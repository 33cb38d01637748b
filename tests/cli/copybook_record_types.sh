#!/usr/bin/env bash
# A file of several 01 records (batch.cpy: a header, details, a trailer),
# told apart by --record-type: JSON Lines wrap each object in its layout's
# name (copybook_records.sh checks them both ways), CSV writes the first
# layout named and counts the others on standard error, a single layout is
# not wrapped, and several values may name one layout.
# usage: copybook_record_types.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
. "$(dirname "$0")/copybook_init.sh"
batch=("$books/batch.cpy" --records variable)
headers=$(grep -c '^{"BATCH-HEADER"' fx/batch.jsonl)
details=$(grep -c '^{"BATCH-DETAIL"' fx/batch.jsonl)
trailers=$(grep -c '^{"BATCH-TRAILER"' fx/batch.jsonl)
[ "$details" -gt 0 ] && [ "$headers" -gt 0 ] || framework_failure_ "the batch has no details or no header"

# CSV holds the first layout that --record-type names: its header row and
# rows, and on standard error the count of the others by layout.
while IFS='|' read -r label types header rows others; do
    convert --to-ascii --copybook "${batch[@]}" --record-type "$types" --format csv fx/batch.variable \
        -o out.csv 2>counts.err || fail_ "$label: failed: $(cat counts.err)"
    [ "$(head -1 out.csv | tr -d '\r')" = "$header" ] || fail_ "$label: header row '$(head -1 out.csv)'"
    [ "$(wc -l <out.csv)" -eq $((1 + rows)) ] || fail_ "$label: $(wc -l <out.csv) rows for $rows records"
    [ "$(tr -d '\r' <counts.err)" = "ebcdic-convert: $others" ] ||
        fail_ "$label: said '$(cat counts.err)'"
done <<CASES
details first|HDR-TYPE=D:BATCH-DETAIL,H:BATCH-HEADER,T:BATCH-TRAILER|DTL-TYPE,DTL-ACCOUNT,DTL-AMOUNT,DTL-SEQUENCE,DTL-BRANCH,DTL-COUNTER,DTL-RATE,DTL-FLAG,DTL-FACTOR|$details|$((headers + trailers)) records of other layouts left out of the CSV, which holds BATCH-DETAIL: BATCH-HEADER $headers, BATCH-TRAILER $trailers
the header first|HDR-TYPE=H:BATCH-HEADER,T:BATCH-TRAILER,D:BATCH-DETAIL|HDR-TYPE,HDR-BATCH-ID,HDR-CREATED|$headers|$((details + trailers)) records of other layouts left out of the CSV, which holds BATCH-HEADER: BATCH-TRAILER $trailers, BATCH-DETAIL $details
CASES
# The details' values, as built.
convert --to-ascii --copybook "${batch[@]}" --record-type HDR-TYPE=D:BATCH-DETAIL,H:BATCH-HEADER,T:BATCH-TRAILER \
    --format csv fx/batch.variable -o out.csv 2>/dev/null || fail_ "details: failed"
cmp -s out.csv fx/batch-details.csv || fail_ "details: the CSV differs: $(diff out.csv fx/batch-details.csv | head -3)"

# One layout: its objects are the lines themselves, both ways.
sed -n 's/^{"BATCH-DETAIL":\(.*\)}$/\1/p' fx/batch.jsonl >details.jsonl
convert --to-ascii --copybook "${batch[@]}" --record-type BATCH-DETAIL --format jsonl fx/batch-details.variable \
    -o out.jsonl || fail_ "one layout: failed"
cmp -s out.jsonl details.jsonl || fail_ "one layout: the JSON Lines differ: $(diff out.jsonl details.jsonl | head -3)"
convert --to-ebcdic --copybook "${batch[@]}" --record-type BATCH-DETAIL --format jsonl details.jsonl -o out.data ||
    fail_ "one layout: back to records failed"
cmp -s out.data fx/batch-details.variable || fail_ "one layout: the records differ"

# Two values for one layout: a detail of type E reads as BATCH-DETAIL too,
# and is written back as it was. (The first detail's type is its 49th byte,
# behind the header and two RDWs.)
cp fx/batch.variable typed.data && printf '\xc5' | dd of=typed.data bs=1 seek=48 conv=notrunc status=none
types=HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL,E:BATCH-DETAIL,T:BATCH-TRAILER
convert --to-ascii --copybook "${batch[@]}" --record-type "$types" --format jsonl typed.data -o typed.jsonl ||
    fail_ "two values: failed"
sed '2s/^{"BATCH-DETAIL":{"DTL-TYPE":"D",/{"BATCH-DETAIL":{"DTL-TYPE":"E",/' fx/batch.jsonl >expected.jsonl
cmp -s typed.jsonl expected.jsonl || fail_ "two values: the JSON Lines differ: $(diff typed.jsonl expected.jsonl | head -3)"
convert --to-ebcdic --copybook "${batch[@]}" --record-type "$types" --format jsonl typed.jsonl -o out.data ||
    fail_ "two values: back to records failed"
cmp -s out.data typed.data || fail_ "two values: the records differ"
pass_
