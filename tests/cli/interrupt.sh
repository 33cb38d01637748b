#!/usr/bin/env bash
# A signal that ends the program removes the temporary file and keeps
# OUTPUT; natively the temporary file has no name to leave behind at all.
# With NO_UNNAMED_FILES naming a library that makes open() refuse unnamed
# files, the same natively for the named temporary file used then.
. "$(dirname "$0")/init.sh"

preload=()
if [ -n "${NO_UNNAMED_FILES:-}" ]; then
    native || skip_ "a preloaded open(): natively only"
    preload=(env LD_PRELOAD="$NO_UNNAMED_FILES" ASAN_OPTIONS=verify_asan_link_order=0)
fi

# Whether the program PID has a temporary file with data in it: named
# beside OUTPUT, or (natively) unnamed among its open files, which /proc
# shows as "#<inode> (deleted)" in this folder.
temporary_grew() {
    [ -n "$(find . -name '.ebcdic-*' -size +0)" ] && return 0
    native || return 1
    local fd
    for fd in /proc/"$1"/fd/*; do
        case $(readlink "$fd" 2>/dev/null) in
        "$PWD/#"*) [ "$(stat -L -c %s "$fd" 2>/dev/null || echo 0)" -gt 0 ] && return 0 ;;
        esac
    done
    return 1
}

# Stopped in the middle of a large file: the temporary file goes, OUTPUT
# stays, and the status is the signal's (Windows: STATUS_CONTROL_C_EXIT,
# or Wine's status for the signal). Under Wine only the console's signals:
# SIGQUIT, say, ends one of the Windows program's threads and leaves the
# rest hanging.
large_sparse_file large.bin
printf 'keep me' >kept.out
while read -r signal native_status where args; do
    [ "$where" = native ] && ! native && continue
    # SIGKILL cannot be caught: only an unnamed file is sure to go.
    [ "$signal" = KILL ] && [ ${#preload[@]} -gt 0 ] && continue
    read -ra words <<<"$args"
    # Job control, so that the background program does not start with
    # SIGINT ignored; the program itself, not a subshell, in the background.
    set -m
    "${runner[@]}" "${preload[@]}" "$program" "${words[@]}" large.bin -o kept.out 2>interrupt.err &
    pid=$!
    set +m
    for _ in $(seq 400); do
        temporary_grew "$pid" || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.05
    done
    temporary_grew "$pid" || { kill -KILL "$pid"; fail_ "SIG$signal: no temporary file grew"; }
    named=$(find . -name '.ebcdic-*')
    if [ ${#preload[@]} -gt 0 ]; then
        [ -n "$named" ] || { kill -KILL "$pid"; framework_failure_ "SIG$signal: the preloaded open() did not take"; }
    elif native; then
        [ -z "$named" ] || { kill -KILL "$pid"; fail_ "SIG$signal: the temporary file has a name: $named"; }
    fi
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
INT 130 all --to-ebcdic
TERM 143 all --to-ebcdic
HUP 129 all --to-ebcdic
INT 130 all --to-ascii --records fixed:80
QUIT 131 native --to-ebcdic
USR1 138 native --to-ebcdic
ALRM 142 native --to-ascii --records fixed:80
KILL 137 native --to-ebcdic
PIPE 141 native --to-ebcdic
CASES

# A standard error whose reader has gone: the next --progress line brings
# SIGPIPE on the thread that writes it, while the input waits for more.
# The temporary file goes there too, OUTPUT stays.
if native; then
    { head -c 1048576 /dev/zero; sleep 2; } |
        "${preload[@]}" "$program" --to-ebcdic --progress -o kept.out 2>&1 >/dev/null | head -c 30 >/dev/null
    status=${PIPESTATUS[1]}
    [ "$status" -eq 141 ] || fail_ "standard error closed: status $status, expected 141 (SIGPIPE)"
    [ "$(cat kept.out)" = "keep me" ] || fail_ "standard error closed: OUTPUT was changed"
    no_temporary_files
fi

# A file-size limit ends the program with SIGXFSZ in the thread that
# writes: the temporary file goes there too.
if native; then
    (ulimit -f 1024 && exec "${preload[@]}" "$program" --to-ebcdic large.bin -o kept.out) 2>limit.err
    status=$?
    [ "$status" -eq 153 ] || fail_ "a file-size limit: status $status, expected 153 (SIGXFSZ): $(cat limit.err)"
    [ "$(cat kept.out)" = "keep me" ] || fail_ "a file-size limit: OUTPUT was changed"
    no_temporary_files
fi
pass_
