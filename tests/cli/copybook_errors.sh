#!/usr/bin/env bash
# A copybook that cannot be read or parsed: its one-line message (BOOK:LINE:
# COLUMN: what is wrong), status 1, nothing on standard output and OUTPUT as
# it was, both ways and for --layout.
. "$(dirname "$0")/init.sh"

mkdir -p sub
printf '       01  R.\n           05  A PIC 9(3)Q.\n' >bad-picture.cpy
printf '       01  R.\n           05  A PIC X.\n       66  B RENAMES A.\n' >renames.cpy
printf '       01  R.\n           COPY PART REPLACING ==A== BY ==B==.\n' >replacing.cpy
printf '       01  R.\n           COPY GONE.\n' >sub/missing-member.cpy
printf '       01  R.\n           05  A PIC X(4) EXTERNAL.\n' >external.cpy
# The fault in a member: the member's file, line and column.
printf '       01  R.\n           COPY INNER.\n' >outer.cpy
printf '           05  A PIC X.\n           05  B PIC 9 USAGE INDEX.\n' >INNER.cpy
printf '*> free format\n01 R.\n  05 A PIC X FOO.\n' >free.cpy
printf 'ABCD' >in.dat
printf '{"A":"x"}\n' >in.jsonl

while IFS='|' read -r label book options message; do
    read -ra extra <<<"$options"
    for way in --to-ascii --to-ebcdic --layout; do
        case $way in
        --to-ascii) args=(--to-ascii --copybook "$book" --format jsonl "${extra[@]}" in.dat -o kept) ;;
        --to-ebcdic) args=(--to-ebcdic --copybook "$book" --format csv "${extra[@]}" in.jsonl -o kept) ;;
        --layout) args=(--layout --copybook "$book" "${extra[@]}") ;;
        esac
        keep_me kept
        expect_exit 1 errors.err "${args[@]}"
        [ "$(tr -d '\r' <errors.err)" = "ebcdic-convert: $message" ] ||
            fail_ "$label ($way): said '$(cat errors.err)', expected '$message'"
        [ -s stdout.out ] && fail_ "$label ($way): wrote to standard output: $(cat stdout.out)"
        [ "$(cat kept)" = "keep me" ] || fail_ "$label ($way): OUTPUT changed"
    done
done <<'CASES'
a bad PICTURE|bad-picture.cpy||bad-picture.cpy:2:22: PICTURE 9(3)Q: 'Q' is not a picture symbol
66 RENAMES|renames.cpy||renames.cpy:3:8: level 66 (RENAMES) is not supported
COPY REPLACING|replacing.cpy||replacing.cpy:2:22: COPY ... REPLACING is not supported
a COPY member that is not there|sub/missing-member.cpy||sub/missing-member.cpy:2:17: COPY GONE: no GONE.cpy, GONE.cbl, GONE.cob or GONE in sub
a clause that is not supported|external.cpy||external.cpy:2:27: the EXTERNAL clause is not supported
a fault in a COPY member|outer.cpy||INNER.cpy:2:30: USAGE INDEX is not supported
free format, its columns|free.cpy|--copybook-format free|free.cpy:3:14: 'FOO' is not a clause of a data description entry
free format read as reference format|free.cpy||free.cpy:1:7: 'e' in column 7 is not an indicator: space, '*', '/', '-' or 'D'
a copybook that is not there|none.cpy||cannot read the copybook 'none.cpy': No such file or directory
CASES
no_temporary_files
pass_
