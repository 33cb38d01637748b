#!/usr/bin/env bash
# --copybook's usage errors: what each option needs and what --copybook
# refuses, --layout beside other options, framing that the layouts do not
# fit, several layouts without --record-type and a --record-type that names
# no record or no field: one message, the hint to --help, status 2, before
# INPUT is opened (it does not exist) and nothing written.
. "$(dirname "$0")/init.sh"

cp "$fixtures"/copybook/*.cpy . || framework_failure_ "cannot copy the fixture copybooks"
# A record longer than a fixed or variable record holds.
printf '       01  BIG.\n           05  BIG-TEXT PIC X(40000).\n' >big.cpy
# A double-byte item, which a single-byte page has no pairs for.
printf '       01  JP.\n           05  JP-NAME PIC G(4) DISPLAY-1.\n' >dbcs.cpy

while IFS='|' read -r label args message; do
    read -ra words <<<"$args"
    expect_exit 2 usage.err "${words[@]}"
    tr -d '\r' <usage.err >usage.txt
    [ "$(wc -l <usage.txt)" -eq 2 ] || fail_ "$label: expected a message and a hint: $(cat usage.txt)"
    grep -qxF "ebcdic-convert: $message" usage.txt || fail_ "$label: expected '$message' in: $(cat usage.txt)"
    grep -qxF "Try 'ebcdic-convert --help'." usage.txt || fail_ "$label: no hint to use --help"
    [ -s stdout.out ] && fail_ "$label: wrote to standard output"
done <<'CASES'
--copybook without --format|--to-ascii --copybook customer.cpy in.dat -o out.x|--copybook needs --format jsonl or csv
--copybook without its value|--to-ascii --format jsonl --copybook|--copybook needs a copybook BOOK
--copybook twice|--to-ascii --copybook a.cpy --copybook b.cpy --format csv in.dat|more than one --copybook: 'b.cpy'
--format without --copybook|--to-ascii --format jsonl in.dat|--format needs --copybook BOOK
--copybook-format without --copybook|--to-ascii --copybook-format free in.dat|--copybook-format needs --copybook BOOK
--record-type without --copybook|--to-ascii --record-type BATCH-HEADER in.dat|--record-type needs --copybook BOOK
--float without --copybook|--to-ebcdic --float ieee in.dat|--float needs --copybook BOOK
--keep-spaces with --to-ebcdic|--to-ebcdic --copybook customer.cpy --format jsonl --keep-spaces in.dat|--keep-spaces needs --to-ascii --copybook BOOK
--keep-spaces without --copybook|--to-ascii --keep-spaces in.dat|--keep-spaces needs --to-ascii --copybook BOOK
--invalid with --to-ebcdic|--to-ebcdic --copybook customer.cpy --format jsonl --invalid null in.dat|--invalid needs --to-ascii --copybook BOOK
--invalid without --copybook|--to-ascii --invalid null in.dat|--invalid needs --to-ascii --copybook BOOK
--line-end with --to-ebcdic|--to-ebcdic --copybook customer.cpy --format csv --line-end crlf in.dat|--line-end needs --to-ascii --records FORMAT or --copybook BOOK
--block-size with --to-ascii|--to-ascii --copybook customer.cpy --format jsonl --records blocked --block-size 100 in.dat|--block-size needs --to-ebcdic --records blocked or spanned
an unknown --format|--to-ascii --copybook customer.cpy --format xml in.dat|--format 'xml' is neither jsonl nor csv
an unknown --copybook-format|--to-ascii --copybook customer.cpy --copybook-format ansi --format csv in.dat|--copybook-format 'ansi' is neither reference nor free
an unknown --float|--to-ascii --copybook customer.cpy --format csv --float ibm in.dat|--float 'ibm' is neither hex nor ieee
an unknown --invalid|--to-ascii --copybook customer.cpy --format csv --invalid skip in.dat|--invalid 'skip' is neither error nor null
--code-page dll|--to-ascii --copybook customer.cpy --format jsonl --code-page dll in.dat|--copybook needs a code page for its text items: the tables of ebcdic.dll have no characters behind their bytes
a double-byte item in the default page|--to-ascii --copybook dbcs.cpy --format jsonl in.dat|code page 037 has no double-byte pairs, which JP.JP-NAME (PIC G(4)) holds: give --code-page a mixed page, such as 930, 933, 935 or 937
a double-byte item in a single-byte page|--to-ebcdic --copybook dbcs.cpy --format csv --code-page 1140 in.dat|code page 1140 has no double-byte pairs, which JP.JP-NAME (PIC G(4)) holds: give --code-page a mixed page, such as 930, 933, 935 or 937
an unknown --code-page|--to-ebcdic --copybook customer.cpy --format jsonl --code-page 9999 in.dat|--code-page '9999' is no code page known here (--list-code-pages lists them)
--encoding|--to-ebcdic --copybook customer.cpy --format jsonl --code-page 037 --encoding utf-8 in.dat|--copybook reads its records through the copybook and takes no --encoding
--swap-lf-nl|--to-ascii --copybook customer.cpy --format jsonl --swap-lf-nl in.dat|--copybook reads its records through the copybook and takes no --swap-lf-nl
--substitute|--to-ebcdic --copybook customer.cpy --format jsonl --substitute in.dat|--copybook reads its records through the copybook and takes no --substitute
--asa|--to-ascii --copybook customer.cpy --format jsonl --records variable --asa in.dat|--copybook reads its records through the copybook and takes no --asa
--keep-padding|--to-ascii --copybook customer.cpy --format jsonl --records fixed:209 --keep-padding in.dat|--copybook reads its records through the copybook and takes no --keep-padding
--table|--to-ascii --copybook customer.cpy --format jsonl --table|--copybook reads its records through the copybook and takes no --table
--layout without --copybook|--layout|--layout needs --copybook BOOK
--layout with a direction|--layout --copybook customer.cpy --to-ascii|--layout takes only --copybook and --copybook-format, not --to-ascii
--layout with --format|--layout --copybook customer.cpy --format csv|--layout takes only --copybook and --copybook-format, not --format
--layout with --records|--layout --copybook customer.cpy --records variable|--layout takes only --copybook and --copybook-format, not --records
--layout with -o|--layout --copybook customer.cpy -o out.x|--layout takes only --copybook and --copybook-format, not -o
--layout with INPUT|--layout --copybook customer.cpy in.dat|--layout reads no INPUT: 'in.dat'
fixed:N shorter than the record|--to-ascii --copybook customer.cpy --format csv --records fixed:100 in.dat -o out.x|--records fixed:100: the record CUSTOMER-MASTER holds 209 bytes
fixed:N longer than the record, to records|--to-ebcdic --copybook customer.cpy --format csv --records fixed:210 in.dat|--records fixed:210: the record CUSTOMER-MASTER holds 209 bytes
fixed:N as long as one layout of two|--to-ascii --copybook batch.cpy --format jsonl --record-type HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL --records fixed:40 in.dat|--records fixed:40: the record BATCH-DETAIL holds 48 bytes
DEPENDING ON, fixed by default|--to-ascii --copybook orders.cpy --format jsonl in.dat|the record ORDER-RECORD varies in length (OCCURS DEPENDING ON): give --records variable, blocked or spanned
DEPENDING ON with fixed:N at its longest|--to-ebcdic --copybook orders.cpy --format csv --records fixed:366 in.dat|the record ORDER-RECORD varies in length (OCCURS DEPENDING ON): give --records variable, blocked or spanned
layouts of different lengths, fixed by default|--to-ebcdic --copybook batch.cpy --format jsonl --record-type HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL in.dat|the records BATCH-HEADER (40 bytes) and BATCH-DETAIL (48 bytes) differ in length: give --records variable, blocked or spanned
a record longer than a fixed record|--to-ascii --copybook big.cpy --format csv in.dat|the record BIG holds 40000 bytes, more than a fixed record holds: give --records variable, blocked or spanned
a record longer than a variable record|--to-ebcdic --copybook big.cpy --format csv --records variable in.dat|--records variable: the record BIG holds up to 40000 bytes, and a record here at most 32756 bytes (spanned records hold any)
a record longer than a block holds|--to-ebcdic --copybook big.cpy --format csv --records blocked --block-size 1000 in.dat|--records blocked: the record BIG holds up to 40000 bytes, and a record here at most 992 bytes (spanned records hold any)
several layouts without --record-type|--to-ascii --copybook batch.cpy --format jsonl --records variable in.dat -o out.x|'batch.cpy': the copybook has 3 records (BATCH-HEADER, BATCH-DETAIL, BATCH-TRAILER): name one, or a field that tells them apart (--record-type)
--record-type naming no record|--to-ascii --copybook batch.cpy --format csv --record-type BATCH in.dat|--record-type 'BATCH': the copybook has no record BATCH, only BATCH-HEADER, BATCH-DETAIL, BATCH-TRAILER
--record-type naming a record of another copybook|--to-ebcdic --copybook customer.cpy --format csv --record-type ORDER-RECORD in.dat|--record-type 'ORDER-RECORD': the copybook has no record ORDER-RECORD, only CUSTOMER-MASTER
--record-type with a value for no record|--to-ascii --copybook batch.cpy --format csv --records variable --record-type HDR-TYPE=H:BATCH-HEADER,D:BATCH in.dat|--record-type 'HDR-TYPE=H:BATCH-HEADER,D:BATCH': the copybook has no record BATCH, only BATCH-HEADER, BATCH-DETAIL, BATCH-TRAILER
--record-type with no field|--to-ascii --copybook batch.cpy --format csv --record-type =H:BATCH-HEADER in.dat|--record-type '=H:BATCH-HEADER': FIELD=VALUE:LAYOUT,... needs a field before '='
--record-type with a value and no layout|--to-ascii --copybook batch.cpy --format csv --record-type HDR-TYPE=H in.dat|--record-type 'HDR-TYPE=H': 'H' is not VALUE:LAYOUT
--record-type naming no item|--to-ascii --copybook batch.cpy --format csv --record-type NOPE=H:BATCH-HEADER in.dat|--record-type 'NOPE=H:BATCH-HEADER': no record given has an item named NOPE
--record-type with a field that one layout lacks|--to-ascii --copybook batch.cpy --format csv --records variable --record-type DTL-ACCOUNT=X:BATCH-DETAIL,H:BATCH-HEADER in.dat|--record-type 'DTL-ACCOUNT=X:BATCH-DETAIL,H:BATCH-HEADER': BATCH-HEADER has no item like DTL-ACCOUNT at bytes 2 to 11
--record-type with a text value for a number|--to-ascii --copybook batch.cpy --format csv --record-type HDR-CREATED=abc:BATCH-HEADER in.dat|--record-type 'HDR-CREATED=abc:BATCH-HEADER': 'abc' is not a value of HDR-CREATED (PIC 9(14))
--record-type with a floating-point field|--to-ascii --copybook batch.cpy --format csv --record-type DTL-RATE=1:BATCH-DETAIL in.dat|--record-type 'DTL-RATE=1:BATCH-DETAIL': DTL-RATE is a floating-point item; a record type is text or a decimal or binary integer
--record-type with a field in a table|--to-ascii --copybook orders.cpy --format csv --records variable --record-type LINE-PRODUCT=X:ORDER-RECORD in.dat|--record-type 'LINE-PRODUCT=X:ORDER-RECORD': LINE-PRODUCT lies in a table or after one of varying length, not at one place
CASES
[ -e out.x ] && fail_ "a usage error wrote OUTPUT"
no_temporary_files
pass_
