#!/usr/bin/env bash
# --table, --help and --version.
. "$(dirname "$0")/init.sh"

convert --to-ebcdic --table | tr -d '\r' >ebcdic.grid || fail_ "--table failed"
diff ebcdic.grid "$fixtures/ascii-to-ebcdic.grid" || fail_ "--to-ebcdic --table differs"
convert --to-ascii --table | tr -d '\r' >ascii.grid || fail_ "--table failed"
diff ascii.grid "$fixtures/ebcdic-to-ascii.grid" || fail_ "--to-ascii --table differs"
# '-o -' is standard output here too.
convert --to-ascii --table -o - | tr -d '\r' >dash.grid || fail_ "--table -o - failed"
diff dash.grid "$fixtures/ebcdic-to-ascii.grid" || fail_ "--to-ascii --table -o - differs"
# Every option the program takes, in the order --help describes them; add
# a new one here.
options=(--to-ebcdic --to-ascii -o --records --block-size --keep-padding --line-end --code-page --encoding
    --swap-lf-nl --substitute --fallback --asa --progress --table --copybook --copybook-format --format
    --record-type --float --keep-spaces --invalid --layout --list-code-pages -h --help --version)
convert --help | tr -d '\r' >help.out || fail_ "--help failed"
grep -q '^Usage: ebcdic-convert' help.out || fail_ "--help prints no usage"
for option in "${options[@]}"; do
    grep -Eq -- "^  (-[a-z], )?$option( |,|\$)" help.out || fail_ "--help does not describe $option"
done
# ... and no other: the names that start the lines of its Options section.
described=$(sed -n '/^Options:/,/^$/p' help.out | grep -oE '^  (-[a-z], )?-[-a-z]+' | tr -d ' ' | tr ',' '\n')
[ "$described" = "$(printf '%s\n' "${options[@]}")" ] ||
    fail_ "--help describes the options '$(tr '\n' ' ' <<<"$described")', expected '${options[*]} '"
for format in fixed:80 variable blocked spanned; do
    grep -q -- "^ *ebcdic-convert --to-.* --records $format " help.out || fail_ "--help gives no example of $format"
done
[ "$(convert --version | tr -d '\r')" = "ebcdic-convert $version" ] || fail_ "--version: $(convert --version)"
pass_
