#!/usr/bin/env bash
# An interruption removes the temporary file and keeps OUTPUT.
. "$(dirname "$0")/init.sh"

# Stopped in the middle of a large file: the temporary file goes, OUTPUT
# stays, and the status is the signal's (Windows: STATUS_CONTROL_C_EXIT,
# or Wine's status for the signal).
large_sparse_file large.bin
printf 'keep me' >kept.out
while read -r signal native_status args; do
    read -ra words <<<"$args"
    # Job control, so that the background program does not start with
    # SIGINT ignored; the program itself, not a subshell, in the background.
    set -m
    "${runner[@]}" "$program" "${words[@]}" large.bin -o kept.out 2>interrupt.err &
    pid=$!
    set +m
    for _ in $(seq 400); do
        [ -n "$(find . -name '.ebcdic-*' -size +0)" ] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.05
    done
    [ -n "$(find . -name '.ebcdic-*' -size +0)" ] || { kill -KILL "$pid"; fail_ "SIG$signal: no temporary file grew"; }
    kill -"$signal" "$pid"
    # (Quiet: no job report from the shell.)
    wait "$pid" 2>/dev/null
    status=$?
    if native; then
        [ "$status" -eq "$native_status" ] || fail_ "SIG$signal: status $status, expected $native_status"
    else
        [ "$status" -ne 0 ] || fail_ "SIG$signal: status 0"
    fi
    [ "$(cat kept.out)" = "keep me" ] || fail_ "SIG$signal: OUTPUT was changed"
    no_temporary_files
done <<'CASES'
INT 130 --to-ebcdic
TERM 143 --to-ebcdic
HUP 129 --to-ebcdic
INT 130 --to-ascii --records fixed:80
CASES
pass_
