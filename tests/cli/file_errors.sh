#!/usr/bin/env bash
# Files that cannot be read or created: status 1, OUTPUT kept.
. "$(dirname "$0")/init.sh"

printf 'keep me' >existing.out
cp "$fixtures/all-bytes.bin" input.bin
mkdir a-folder
while IFS='|' read -r label named args; do
    read -ra words <<<"$args"
    expect_exit 1 failure.err "${words[@]}"
    grep -q -- "$named" failure.err || fail_ "$label: message does not name $named: $(cat failure.err)"
    [ "$(cat existing.out)" = "keep me" ] || fail_ "$label: OUTPUT was changed"
    no_temporary_files
done <<'CASES'
missing input|missing.bin|--to-ebcdic missing.bin -o existing.out
unreadable input|a-folder|--to-ebcdic a-folder -o existing.out
missing output folder|no-such-folder|--to-ebcdic input.bin -o no-such-folder/x.out
CASES
if native; then
    # Many chunks behind the first failed write, which must all drain.
    head -c 9437184 /dev/zero >large.bin
    convert --to-ebcdic large.bin >/dev/full 2>full.err </dev/null &&
        fail_ "a full disk was not reported"
    grep -q 'standard output' full.err || fail_ "full disk message: $(cat full.err)"
    [ "$(wc -l <full.err)" -eq 1 ] || fail_ "more than one message for a full disk: $(cat full.err)"
fi
pass_
