#!/usr/bin/env bash
# Runs one case of the ebcdic-convert tests against the built program.
# usage: ebcdic_convert_test.sh CASE PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
# RUNNER (for example wine) is put before PROGRAM on every run.
set -uo pipefail
case_name=$1 program=$2 fixtures=$3 version=$4 work=$5
shift 5
runner=("$@")

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}
convert() { "${runner[@]}" "$program" "$@"; }
native() { [ ${#runner[@]} -eq 0 ]; }

# expect_exit CODE STDERR_FILE ARGS...: runs the program, checks its status.
expect_exit() {
    local want=$1 errors=$2
    shift 2
    convert "$@" >stdout.out 2>"$errors" </dev/null
    local got=$?
    [ "$got" -eq "$want" ] || fail "'$*' exited $got, expected $want: $(cat "$errors")"
}

no_temporary_files() {
    local left
    left=$(find "${1:-.}" -name '.*.tmp-*' | head -1)
    [ -z "$left" ] || fail "temporary file left behind: $left"
}

hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

case "$case_name" in
all_bytes)
    convert --to-ebcdic "$fixtures/all-bytes.bin" -o to-ebcdic.out || fail "--to-ebcdic failed"
    cmp to-ebcdic.out "$fixtures/all-bytes.to-ebcdic.bin" || fail "--to-ebcdic differs from the table"
    convert --to-ascii "$fixtures/all-bytes.bin" -o to-ascii.out || fail "--to-ascii failed"
    cmp to-ascii.out "$fixtures/all-bytes.to-ascii.bin" || fail "--to-ascii differs from the table"
    ;;
round_trip)
    # Larger than one chunk and one mapping window, NUL bytes included.
    head -c 9437183 /dev/urandom >original.bin
    convert --to-ebcdic original.bin -o ebcdic.out || fail "--to-ebcdic failed"
    [ "$(stat -c %s ebcdic.out)" -eq 9437183 ] || fail "output length differs from input"
    cmp -s ebcdic.out original.bin && fail "conversion changed nothing"
    convert --to-ascii ebcdic.out -o back.out || fail "--to-ascii failed"
    cmp back.out original.bin || fail "round trip changed the data"
    ;;
nul_bytes)
    printf 'a\0b\0\0' >zero-bytes.bin
    convert --to-ebcdic zero-bytes.bin -o zero-bytes.out || fail "conversion failed"
    [ "$(hex zero-bytes.out)" = "81 00 82 00 00" ] || fail "got $(hex zero-bytes.out)"
    ;;
standard_streams)
    printf 'ABC\n' | convert --to-ebcdic >piped.out || fail "pipe failed"
    [ "$(hex piped.out)" = "c1 c2 c3 25" ] || fail "stdin to stdout gave $(hex piped.out)"
    printf '\xc1\x25' | convert --to-ascii - >dash.out || fail "'-' failed"
    [ "$(hex dash.out)" = "41 0a" ] || fail "'-' as INPUT gave $(hex dash.out)"
    printf 'ABC\n' >input.txt
    convert --to-ebcdic input.txt -o - >dash-output.out || fail "'-o -' failed"
    [ "$(hex dash-output.out)" = "c1 c2 c3 25" ] || fail "'-o -' gave $(hex dash-output.out)"
    [ -e ./- ] && fail "'-o -' made a file named '-'"
    ;;
in_place)
    mkdir folder && cp "$fixtures/all-bytes.bin" folder/data.bin
    convert --to-ebcdic folder/data.bin -o folder/data.bin || fail "in-place conversion failed"
    cmp folder/data.bin "$fixtures/all-bytes.to-ebcdic.bin" || fail "in-place result differs"
    no_temporary_files folder
    ;;
usage_errors)
    while IFS='|' read -r label args; do
        read -ra words <<<"$args"
        expect_exit 2 usage.err "${words[@]}"
        [ "$(wc -l <usage.err)" -eq 2 ] || fail "$label: expected a message and a hint: $(cat usage.err)"
        tr -d '\r' <usage.err >usage.txt
        grep -q "^ebcdic-convert: " usage.txt || fail "$label: no message: $(cat usage.txt)"
        grep -qxF "Try 'ebcdic-convert --help'." usage.txt || fail "$label: no hint to use --help"
        [ -s stdout.out ] && fail "$label: wrote to standard output"
    done <<'CASES'
no direction|in.bin
both directions|--to-ebcdic --to-ascii in.bin
unknown option|--to-ebcdic --fast in.bin
missing -o argument|--to-ebcdic in.bin -o
two inputs|--to-ebcdic a.bin b.bin
two outputs|--to-ebcdic in.bin -o a.out -o b.out
table without direction|--table
table with INPUT|--to-ebcdic --table in.bin
table with -o|--to-ascii --table -o table.out
CASES
    [ -e a.out ] || [ -e b.out ] || [ -e table.out ] && fail "a usage error wrote a file"
    ;;
file_errors)
    printf 'keep me' >existing.out
    cp "$fixtures/all-bytes.bin" input.bin
    mkdir a-folder
    while IFS='|' read -r label named args; do
        read -ra words <<<"$args"
        expect_exit 1 failure.err "${words[@]}"
        grep -q -- "$named" failure.err || fail "$label: message does not name $named: $(cat failure.err)"
        [ "$(cat existing.out)" = "keep me" ] || fail "$label: OUTPUT was changed"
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
            fail "a full disk was not reported"
        grep -q 'standard output' full.err || fail "full disk message: $(cat full.err)"
        [ "$(wc -l <full.err)" -eq 1 ] || fail "more than one message for a full disk: $(cat full.err)"
    fi
    ;;
closed_pipe)
    head -c 4194304 /dev/zero >zeros.bin
    convert --to-ebcdic zeros.bin 2>pipe.err | head -c 10 >/dev/null
    status=${PIPESTATUS[0]}
    [ "$status" -ne 0 ] || fail "exit status 0 although output was cut off"
    [ -s pipe.err ] && fail "messages on a closed pipe: $(head -3 pipe.err)"
    if native; then
        # With SIGPIPE ignored the write fails instead: still quiet, still non-zero.
        (trap '' PIPE; convert --to-ebcdic zeros.bin 2>pipe.err | head -c 10 >/dev/null;
         exit "${PIPESTATUS[0]}")
        status=$?
        [ "$status" -ne 0 ] || fail "exit status 0 with SIGPIPE ignored"
        [ -s pipe.err ] && fail "messages on a closed pipe with SIGPIPE ignored: $(head -3 pipe.err)"
    fi
    ;;
information)
    convert --to-ebcdic --table | tr -d '\r' >ebcdic.grid || fail "--table failed"
    diff ebcdic.grid "$fixtures/ascii-to-ebcdic.grid" || fail "--to-ebcdic --table differs"
    convert --to-ascii --table | tr -d '\r' >ascii.grid || fail "--table failed"
    diff ascii.grid "$fixtures/ebcdic-to-ascii.grid" || fail "--to-ascii --table differs"
    convert --help | tr -d '\r' >help.out || fail "--help failed"
    grep -q '^Usage: ebcdic-convert' help.out || fail "--help prints no usage"
    for option in --to-ebcdic --to-ascii -o --table --help --version; do
        grep -q -- "^  .*$option" help.out || fail "--help does not describe $option"
    done
    [ "$(convert --version | tr -d '\r')" = "ebcdic-convert $version" ] || fail "--version: $(convert --version)"
    ;;
flat_memory)
    # A sparse 1 GiB file: reading it costs no disk.
    truncate -s 1G sparse.bin
    /usr/bin/time -f '%M' -o rss.txt "$program" --to-ebcdic sparse.bin >/dev/null || fail "conversion failed"
    rss_kib=$(tail -1 rss.txt)
    echo "peak resident memory: $rss_kib KiB"
    [ "$rss_kib" -lt 16384 ] || fail "peak resident memory $rss_kib KiB for 1 GiB"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok: $case_name"
