#!/usr/bin/env bash
# --to-ebcdic --copybook: what does not fit its item, and JSON Lines or CSV
# that are malformed: the line, the column (in characters) and the item,
# status 1, and OUTPUT as it was.
. "$(dirname "$0")/init.sh"

books=$fixtures/copybook
# Each row: the copybook, the format, more options, the input as a printf
# format (its first line or row fits, so that lines are counted), and the
# message after the input's name. Items that a line leaves out are written
# as INITIALIZE writes them, so the lines name only what they test.
while IFS='|' read -r label book text_format options input message; do
    read -ra extra <<<"$options"
    # shellcheck disable=SC2059
    printf "$input" >in.txt
    keep_me kept
    expect_exit 1 unfit.err --to-ebcdic --copybook "$books/$book" --format "$text_format" "${extra[@]}" in.txt -o kept
    [ "$(tr -d '\r' <unfit.err)" = "ebcdic-convert: 'in.txt': $message" ] ||
        fail_ "$label: said '$(cat unfit.err)', expected '$message'"
    [ "$(cat kept)" = "keep me" ] || fail_ "$label: OUTPUT changed"
done <<'CASES'
text longer than its field|customer.cpy|jsonl||{"CUST-NAME":"a"}\n{"CUST-NAME":"0123456789012345678901234567890"}\n|line 2, column 14: CUSTOMER-MASTER.CUST-NAME: the text has 31 characters, more than the 30 of PIC X(30)
characters counted, not bytes|customer.cpy|jsonl||{"CUST-NAME":"a"}\n{"CUST-NAME":"ééééééééééééééé", "CUST-BALANCE":1.001}\n|line 2, column 48: CUSTOMER-MASTER.CUST-BALANCE: 1.001 has more decimals than PIC S9(9)V99 holds
more digits than the picture|customer.cpy|jsonl||{}\n{"CUST-BALANCE":12345678901.2}\n|line 2, column 17: CUSTOMER-MASTER.CUST-BALANCE: 12345678901.2 has more digits than PIC S9(9)V99 holds
more decimals than the scale|customer.cpy|jsonl||{}\n{"CUST-BALANCE":1.234}\n|line 2, column 17: CUSTOMER-MASTER.CUST-BALANCE: 1.234 has more decimals than PIC S9(9)V99 holds
more digits than binary's picture|customer.cpy|jsonl||{}\n{"CUST-ORDERS-YTD":10000}\n|line 2, column 20: CUSTOMER-MASTER.CUST-ORDERS-YTD: 10000 has more digits than PIC S9(4) holds
a negative number without a sign|customer.cpy|jsonl||{}\n{"CUST-POINTS":-1}\n|line 2, column 16: CUSTOMER-MASTER.CUST-POINTS: -1 is negative, and PIC 9(9) has no sign
past COMP-5's storage|customer.cpy|jsonl||{}\n{"CUST-VISITS":2147483648}\n|line 2, column 16: CUSTOMER-MASTER.CUST-VISITS: 2147483648 is beyond what COMP-5 PIC S9(9) holds in 4 bytes
past COMP-1's range|batch.cpy|jsonl|--record-type BATCH-DETAIL|{}\n{"DTL-RATE":1e80}\n|line 2, column 13: BATCH-DETAIL.DTL-RATE: 1e80 is beyond the largest value COMP-1 holds
text for a number|customer.cpy|jsonl||{}\n{"CUST-BALANCE":"12"}\n|line 2, column 17: CUSTOMER-MASTER.CUST-BALANCE: a text, but PIC S9(9)V99 takes a number
a number for text|customer.cpy|jsonl||{}\n{"CUST-NAME":5}\n|line 2, column 14: CUSTOMER-MASTER.CUST-NAME: 5 is a number, but PIC X(30) takes text
an object for a number|customer.cpy|jsonl||{}\n{"CUST-BALANCE":{}}\n|line 2, column 17: CUSTOMER-MASTER.CUST-BALANCE is elementary: it takes a number
text for a group|customer.cpy|jsonl||{}\n{"CUST-KEY":"x"}\n|line 2, column 13: CUSTOMER-MASTER.CUST-KEY is a group: it takes an object
a character the page lacks|customer.cpy|jsonl||{}\n{"CUST-NAME":"€"}\n|line 2, column 14: CUSTOMER-MASTER.CUST-NAME: U+20AC has no byte in code page 037
invalid UTF-8|customer.cpy|jsonl||{}\n{"CUST-NAME":"\xff"}\n|line 2, column 14: CUSTOMER-MASTER.CUST-NAME: invalid UTF-8: byte FF never occurs in UTF-8
an item the record lacks|customer.cpy|jsonl||{}\n{"CUST-NAME":"a","NOPE":1}\n|line 2, column 18: CUSTOMER-MASTER has no item named 'NOPE'
an item given twice|customer.cpy|jsonl||{}\n{"CUST-NAME":"a","CUST-NAME":"b"}\n|line 2, column 18: 'CUST-NAME' is given twice
more elements than OCCURS|customer.cpy|jsonl||{}\n{"CUST-ADDRESS":{"ADDR-LINE":["a","b","c"]}}\n|line 2, column 39: CUSTOMER-MASTER.CUST-ADDRESS.ADDR-LINE has at most 2 elements
a count unlike its table|orders.cpy|jsonl|--records variable|{"ORDER-LINES":[{}]}\n{"ORDER-LINE-COUNT":2,"ORDER-LINES":[{}]}\n|line 2, column 21: ORDER-RECORD.ORDER-LINE-COUNT is 2, but ORDER-RECORD.ORDER-LINES has 1 elements
a table shorter than OCCURS ... TO|orders.cpy|jsonl|--records variable|{"ORDER-LINES":[{}]}\n{"ORDER-LINES":[]}\n|line 2, column 16: ORDER-RECORD.ORDER-LINE-COUNT is 0, outside OCCURS 1 TO 12 of ORDER-RECORD.ORDER-LINES
a table longer than OCCURS ... TO|orders.cpy|jsonl|--records variable|{"ORDER-LINES":[{}]}\n{"ORDER-LINES":[{},{},{},{},{},{},{},{},{},{},{},{},{}]}\n|line 2, column 53: ORDER-RECORD.ORDER-LINES has at most 12 elements
a missing comma|customer.cpy|jsonl||{}\n{"CUST-NAME":"a" "CUST-STATUS":"A"}\n|line 2, column 18: Missing a comma or '}' after an object member.
a value after the object|customer.cpy|jsonl||{}\n{"CUST-NAME":"a"} 5\n|line 2, column 19: The document root must not be followed by other values.
a string not closed|customer.cpy|jsonl||{}\n{"CUST-NAME":"a\n|line 2, column 16: Missing a closing quotation mark in string.
an empty line|customer.cpy|jsonl||{}\n\n{}\n|line 2, column 1: The document is empty.
a line that is no object|customer.cpy|jsonl||{}\n[1]\n|line 2, column 1: a line holds a JSON object
several layouts: an object not wrapped|batch.cpy|jsonl|--records variable --record-type HDR-TYPE=H:BATCH-HEADER,T:BATCH-TRAILER|{"BATCH-HEADER":{}}\n{"HDR-TYPE":"H"}\n|line 2, column 2: no record chosen is named 'HDR-TYPE'
several layouts: two in a line|batch.cpy|jsonl|--records variable --record-type HDR-TYPE=H:BATCH-HEADER,T:BATCH-TRAILER|{"BATCH-HEADER":{}}\n{"BATCH-HEADER":{},"BATCH-TRAILER":{}}\n|line 2, column 20: a line holds one record: {"LAYOUT": {...}}
several layouts: one not chosen|batch.cpy|jsonl|--records variable --record-type HDR-TYPE=H:BATCH-HEADER,T:BATCH-TRAILER|{"BATCH-HEADER":{}}\n{"BATCH-DETAIL":{}}\n|line 2, column 2: no record chosen is named 'BATCH-DETAIL'
CSV: text longer than its field|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\n"0123456789012345678901234567890",1\r\n|line 3, column 1 (CUST-NAME): CUSTOMER-MASTER.CUST-NAME: the text has 31 characters, more than the 30 of PIC X(30)
CSV: more decimals than the scale|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\néé,2.333\r\n|line 3, column 4 (CUST-BALANCE): CUSTOMER-MASTER.CUST-BALANCE: 2.333 has more decimals than PIC S9(9)V99 holds
CSV: not a number|customer.cpy|csv||CUST-NAME,CUST-BALANCE\na,1\nb,x\n|line 3, column 3 (CUST-BALANCE): CUSTOMER-MASTER.CUST-BALANCE: x is not a number
CSV: lines counted inside a quoted field|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\n"a\r\nb",1\r\n"c",x\r\n|line 4, column 5 (CUST-BALANCE): CUSTOMER-MASTER.CUST-BALANCE: x is not a number
CSV: a column the record lacks|customer.cpy|csv||CUST-NAME,NOPE\r\na,1\r\n|line 1, column 11: CUSTOMER-MASTER has no column 'NOPE'
CSV: a column given twice|customer.cpy|csv||CUST-NAME,CUST-NAME\r\na,b\r\n|line 1, column 11: the column CUST-NAME is given twice
CSV: too few fields|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\nb\r\n|line 3: 1 field, but the header has 2
CSV: too many fields|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\nb,2,3\r\n|line 3: 3 fields, but the header has 2
CSV: a quoted field not closed|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\n"b,2\r\n|line 3, column 1: the quoted field is not closed
CSV: text after a closing quote|customer.cpy|csv||CUST-NAME,CUST-BALANCE\r\na,1\r\n"b"c,2\r\n|line 3, column 4: a quoted field goes on after its closing quote
CSV: a count unlike its table|orders.cpy|csv|--records variable|ORDER-LINE-COUNT,LINE-PRODUCT_1,LINE-PRODUCT_2\r\n2,a,b\r\n1,a,b\r\n|line 3, column 1 (ORDER-LINE-COUNT): ORDER-RECORD.ORDER-LINE-COUNT is 1, but ORDER-RECORD.ORDER-LINES has values in element 2
CASES

# From standard input, the input is named so.
printf '{}\n{"CUST-BALANCE":1.234}\n' | convert --to-ebcdic --copybook "$books/customer.cpy" --format jsonl \
    -o kept 2>unfit.err && fail_ "standard input: a number that does not fit passed"
[ "$(tr -d '\r' <unfit.err)" = "ebcdic-convert: standard input: line 2, column 17: CUSTOMER-MASTER.CUST-BALANCE: 1.234 has more decimals than PIC S9(9)V99 holds" ] ||
    fail_ "standard input: said '$(cat unfit.err)'"
[ "$(cat kept)" = "keep me" ] || fail_ "standard input: OUTPUT changed"

# Rows and lines longer than a reader takes, however the limit falls in
# them: a CSV row whose quoted field holds line feeds up to it, at it and
# past it, and a JSON line of spaces. Refused with the line they start on,
# and nothing read on from inside them.
printf '%s\n' "       01  R." "           05  T PIC X(3)." "           05  N PIC 9(1)." >tn.cpy
while IFS='|' read -r label text_format feeds spaces message; do
    python3 -c "import sys; sys.stdout.write('T,N\r\nXYZ,3\r\n\"' + '\n' * $feeds + 'ABC,1\r\nDEF,2\r\n\",1\r\nGHI,4\r\n'
                 if '$text_format' == 'csv' else '{\"T\":\"A\"}\n{\"T\":\"B\"' + ' ' * $spaces + '}\n{\"T\":\"C\"}\n')" \
        >long.txt || framework_failure_ "cannot write long.txt"
    keep_me kept
    expect_exit 1 long.err --to-ebcdic --copybook tn.cpy --format "$text_format" long.txt -o kept
    [ "$(tr -d '\r' <long.err)" = "ebcdic-convert: 'long.txt': $message" ] ||
        fail_ "$label: said '$(cat long.err)', expected '$message'"
    [ "$(cat kept)" = "keep me" ] || fail_ "$label: OUTPUT changed"
done <<'CASES'
CSV: line feeds up to the limit|csv|4194303|0|the row at line 3 is longer than 4194304 bytes
CSV: line feeds to the limit|csv|4194304|0|the row at line 3 is longer than 4194304 bytes
CSV: line feeds past the limit|csv|4194305|0|the row at line 3 is longer than 4194304 bytes
JSON Lines: spaces past the limit|jsonl|0|4194400|line 2 is longer than 4194304 bytes
CASES
no_temporary_files
pass_
