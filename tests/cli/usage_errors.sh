#!/usr/bin/env bash
# Usage errors: one message, the hint to --help, status 2.
. "$(dirname "$0")/init.sh"

while IFS='|' read -r label args message; do
    read -ra words <<<"$args"
    expect_exit 2 usage.err "${words[@]}"
    [ "$(wc -l <usage.err)" -eq 2 ] || fail_ "$label: expected a message and a hint: $(cat usage.err)"
    tr -d '\r' <usage.err >usage.txt
    grep -qxF "ebcdic-convert: $message" usage.txt || fail_ "$label: expected '$message' in: $(cat usage.txt)"
    grep -qxF "Try 'ebcdic-convert --help'." usage.txt || fail_ "$label: no hint to use --help"
    [ -s stdout.out ] && fail_ "$label: wrote to standard output"
done <<'CASES'
no direction|in.bin|choose a direction: --to-ebcdic or --to-ascii
both directions|--to-ebcdic --to-ascii in.bin|choose one direction: --to-ebcdic or --to-ascii
unknown option|--to-ebcdic --fast in.bin|unknown option '--fast'
misspelt direction|--to-ebdic in.bin|unknown option '--to-ebdic'
missing -o argument|--to-ebcdic in.bin -o|-o needs an OUTPUT file
-o given an option for its value|--to-ebcdic -o --records variable in.bin|-o needs an OUTPUT file, not the option '--records'
-o given a direction for its value|--to-ebcdic -o --to-ascii in.bin|-o needs an OUTPUT file, not the option '--to-ascii'
two inputs|--to-ebcdic a.bin b.bin|more than one INPUT: 'b.bin'
two outputs|--to-ebcdic in.bin -o a.out -o b.out|more than one OUTPUT: 'b.out'
table without direction|--table|choose a direction: --to-ebcdic or --to-ascii
table with INPUT|--to-ebcdic --table in.bin|--table reads no INPUT: 'in.bin'
table with -o|--to-ascii --table -o table.out|--table writes only to standard output, not to -o
unknown record format|--to-ascii --records text in.bin|--records 'text': the format must be fixed:N, variable, blocked or spanned
record length 0|--to-ascii --records fixed:0 in.bin|--records 'fixed:0': the record length N must be a number from 1 to 32760
record length past 32760|--to-ebcdic --records fixed:32761 in.bin|--records 'fixed:32761': the record length N must be a number from 1 to 32760
record length not a number|--to-ascii --records fixed:+80 in.bin|--records 'fixed:+80': the record length N must be a number from 1 to 32760
--records without FORMAT|--to-ascii --records|--records needs a FORMAT
--records given an option for its value|--to-ebcdic --records -o x in.bin|--records needs a FORMAT, not the option '-o'
--block-size given an option for its value|--to-ebcdic --block-size --records blocked in.bin|--block-size needs a block size B, not the option '--records'
--line-end without its value|--to-ascii --records variable --line-end|--line-end needs a line end, lf or crlf
--records twice|--to-ascii --records variable --records blocked in.bin|more than one --records: 'blocked'
--block-size twice where it is not taken|--to-ascii --records blocked --block-size 10 --block-size 20 in.bin|more than one --block-size: '20'
block size below 8|--to-ebcdic --records blocked --block-size 7 in.bin|--block-size '7': the block size must be a number from 8 to 32760
block size past 32760|--to-ebcdic --records blocked --block-size 32761 in.bin|--block-size '32761': the block size must be a number from 8 to 32760
--block-size for variable records|--to-ebcdic --records variable --block-size 100 in.bin|--block-size needs --to-ebcdic --records blocked or spanned
--block-size with --to-ascii|--to-ascii --records blocked --block-size 100 in.bin|--block-size needs --to-ebcdic --records blocked or spanned
--keep-padding with --to-ebcdic|--to-ebcdic --records fixed:80 --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
--keep-padding for variable records|--to-ascii --records variable --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
--keep-padding without --records|--to-ascii --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
unknown line end|--to-ascii --records variable --line-end cr in.bin|--line-end 'cr': the line end must be lf or crlf
--line-end with --to-ebcdic|--to-ebcdic --records variable --line-end crlf in.bin|--line-end needs --to-ascii --records FORMAT or --copybook BOOK
--line-end without --records|--to-ascii --line-end crlf in.bin|--line-end needs --to-ascii --records FORMAT or --copybook BOOK
--records with --table|--to-ascii --table --records variable|--table prints the byte table and takes no --records
a flag given a value|--to-ascii=yes in.bin|--to-ascii takes no value
a direction given false|--to-ebcdic --to-ascii=false in.bin|--to-ascii takes no value
CASES
[ -e a.out ] || [ -e b.out ] || [ -e table.out ] && fail_ "a usage error wrote a file"
pass_
