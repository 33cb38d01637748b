#!/usr/bin/env bash
# Runs one case of the ebcdic-convert tests against the built program.
# usage: ebcdic_convert_test.sh CASE PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
# RUNNER (for example wine) is put before PROGRAM on every run. Rows that
# cannot run here (as the wrong user, under Wine) say so and are skipped.
set -uo pipefail
case_name=$1 program=$2 fixtures=$3 version=$4 work=$5
shift 5
runner=("$@")

# Folders a case may have made read-only.
[ -d "$work" ] && chmod -R u+w "$work" 2>/dev/null
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}
skip() { echo "skipped ($case_name): $*"; }
convert() { "${runner[@]}" "$program" "$@"; }
native() { [ ${#runner[@]} -eq 0 ]; }
is_root() { [ "$(id -u)" -eq 0 ]; }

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
    left=$(find "${1:-.}" -name '.ebcdic-*' | head -1)
    [ -z "$left" ] || fail "temporary file left behind: $left"
}

hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# Background processes to end when the case ends, and folders to make
# writable again so that the next run can remove them.
background=()
user_folder=
cleanup() {
    [ ${#background[@]} -gt 0 ] && kill "${background[@]}" 2>/dev/null
    [ -n "$user_folder" ] && chmod -R u+w "$user_folder" && rm -rf "$user_folder"
    chmod -R u+w "$work" 2>/dev/null
}
trap cleanup EXIT

# Cases for an ordinary user. As root, natively, they run as nobody, with a
# copy of the program in a folder that nobody owns (the build tree may be
# out of nobody's reach); under Wine as root they cannot run (nobody would
# need a Wine prefix of its own). Sets as_user and enters the folder.
enter_user_folder() {
    if ! is_root; then
        as_user=("${runner[@]}" "$program")
        return 0
    fi
    native || return 1
    user_folder=$(mktemp -d "${TMPDIR:-/tmp}/ebcdic-convert-user.XXXXXX") || fail "no folder for nobody"
    cp "$program" "$user_folder/ebcdic-convert" && chmod 755 "$user_folder" &&
        chown nobody: "$user_folder" || fail "cannot prepare $user_folder"
    cd "$user_folder" || fail "cannot enter $user_folder"
    as_user=(runuser -u nobody -- "$user_folder/ebcdic-convert")
}

# An input that never ends: a writer holds endless.fifo open and writes
# nothing, so a program that reads it waits for ever.
endless_input() {
    mkfifo endless.fifo || fail "mkfifo failed"
    sleep 600 >endless.fifo &
    background+=($!)
}

# A sparse file much larger than any case converts before it is stopped.
large_sparse_file() { truncate -s 4G "$1" || fail "cannot make a sparse file"; }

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
output_kinds)
    # Each kind of OUTPUT gets "ABC\n" in EBCDIC and stays the kind it was.
    want="c1 c2 c3 25"
    printf 'ABC\n' >input.txt

    mkfifo pipe.fifo
    cat pipe.fifo >from-pipe.out &
    reader=$!
    background+=("$reader")
    timeout 20 "${runner[@]}" "$program" --to-ebcdic input.txt -o pipe.fifo || fail "-o FIFO failed"
    [ -p pipe.fifo ] || fail "the FIFO was replaced"
    wait "$reader"
    [ "$(hex from-pipe.out)" = "$want" ] || fail "the FIFO's reader got $(hex from-pipe.out)"

    # A device node of our own as root; as anyone else /dev/null, which a
    # faulty program could not replace.
    device=/dev/null
    if is_root; then
        mknod null.device c 1 3 || fail "mknod failed"
        device=null.device
    fi
    convert --to-ebcdic input.txt -o "$device" || fail "-o $device failed"
    [ -c "$device" ] || fail "$device is no longer a device"
    if ! native; then
        convert --to-ebcdic input.txt -o NUL || fail "-o NUL failed"
        [ -e NUL ] && fail "-o NUL made a file"
    fi

    printf 'ABC\n' >target.txt
    ln -s target.txt link.txt
    convert --to-ebcdic link.txt -o link.txt || fail "in place through a symlink failed"
    [ -L link.txt ] || fail "the symlink was replaced"
    [ "$(hex target.txt)" = "$want" ] || fail "the symlink's target holds $(hex target.txt)"

    if native; then
        ln -s created.txt dangling.txt
        convert --to-ebcdic input.txt -o dangling.txt || fail "-o a dangling symlink failed"
        [ -L dangling.txt ] || fail "the dangling symlink was replaced"
        [ "$(hex created.txt)" = "$want" ] || fail "the file the link names holds $(hex created.txt)"
        # A link in /proc to an open file that has lost its name is written
        # as '>' writes it: no new file "… (deleted)" appears.
        exec 3>unnamed.out && rm unnamed.out
        convert --to-ebcdic input.txt -o /dev/fd/3 || fail "-o an open, deleted file failed"
        [ "$(hex /proc/self/fd/3)" = "$want" ] || fail "the deleted file holds $(hex /proc/self/fd/3)"
        exec 3>&-
        [ -z "$(find . -name '*deleted*')" ] || fail "-o /dev/fd/3 made $(find . -name '*deleted*')"
    else
        skip "dangling symlink: Wine does not show them to Windows programs"
    fi

    # The temporary name must fit beside a name at the length limit.
    long_name=$(printf 'n%.0s' {1..236}).txt
    convert --to-ebcdic input.txt -o "$long_name" || fail "a new file with a 240-byte name failed"
    convert --to-ascii "$long_name" -o "$long_name" || fail "replacing a 240-byte name failed"
    [ "$(cat "$long_name")" = "ABC" ] || fail "the 240-byte name holds $(hex "$long_name")"
    no_temporary_files
    ;;
output_refused)
    # Refused before any input is read (the input never ends), with
    # OUTPUT as it was and no temporary file.
    if enter_user_folder; then
        ordinary=yes
    else
        ordinary=no
        skip "ordinary-user rows: root under Wine (nobody would need a Wine prefix)"
    fi
    endless_input
    mkdir a-folder
    for name in read-only.txt theirs.txt locked/open.txt sticky/theirs.txt; do
        mkdir -p "$(dirname "$name")" && printf 'keep me' >"$name"
    done
    chmod 444 read-only.txt
    chmod 666 locked/open.txt sticky/theirs.txt
    chmod 555 locked
    chmod 1777 sticky
    if is_root && native; then
        # nobody owns the folder and read-only.txt; root the rest.
        chown nobody: read-only.txt
    fi
    # Windows refuses a read-only file to every user, root under Wine too.
    read_only_who=$(native && echo user || echo any)
    while IFS='|' read -r label who output pattern; do
        run=("${runner[@]}" "$program")
        if [ "$who" != any ]; then
            [ "$ordinary" = yes ] || continue
            if [ "$who" = other ] && ! is_root; then
                skip "$label: needs a file of another user (run as root)"
                continue
            fi
            run=("${as_user[@]}")
        fi
        timeout 30 "${run[@]}" --to-ebcdic -o "$output" <endless.fifo >/dev/null 2>refused.err
        got=$?
        [ "$got" -ne 124 ] || fail "$label: read its input instead of refusing up front"
        [ "$got" -eq 1 ] || fail "$label: exited $got, expected 1: $(cat refused.err)"
        grep -qF -- "$pattern" refused.err || fail "$label: expected '$pattern' in: $(cat refused.err)"
        [ "$(cat "$output" 2>/dev/null)" = "keep me" ] || [ -d "$output" ] || fail "$label: OUTPUT was changed"
        no_temporary_files
    done <<CASES
existing folder|any|a-folder|cannot write 'a-folder': Is a directory
read-only target|$read_only_who|read-only.txt|cannot write 'read-only.txt': Permission denied
another user's file|other|theirs.txt|cannot write 'theirs.txt': Permission denied
read-only folder|user|locked/open.txt|(> 'locked/open.txt') to write to it directly
sticky folder|other|sticky/theirs.txt|(> 'sticky/theirs.txt') to write to it directly
CASES
    ;;
own_input)
    printf 'ABC\n' >data.txt
    convert --to-ebcdic data.txt >>data.txt 2>own.err && fail "INPUT appended to itself was accepted"
    grep -q "'data.txt' is also standard output" own.err || fail "message: $(cat own.err)"
    convert --to-ebcdic <data.txt >>data.txt 2>own.err && fail "standard input onto itself was accepted"
    grep -q "standard input is also standard output" own.err || fail "message: $(cat own.err)"
    [ "$(cat data.txt)" = "ABC" ] || fail "data.txt was changed: $(hex data.txt)"
    ;;
interrupt)
    # Stopped in the middle of a large file: the temporary file goes, OUTPUT
    # stays, and the status is the signal's (Windows: STATUS_CONTROL_C_EXIT,
    # or Wine's status for the signal).
    large_sparse_file large.bin
    printf 'keep me' >kept.out
    while read -r signal native_status; do
        # Job control, so that the background program does not start with
        # SIGINT ignored; the program itself, not a subshell, in the background.
        set -m
        "${runner[@]}" "$program" --to-ebcdic large.bin -o kept.out 2>interrupt.err &
        pid=$!
        set +m
        for _ in $(seq 400); do
            [ -n "$(find . -name '.ebcdic-*' -size +0)" ] || ! kill -0 "$pid" 2>/dev/null && break
            sleep 0.05
        done
        [ -n "$(find . -name '.ebcdic-*' -size +0)" ] || { kill -KILL "$pid"; fail "SIG$signal: no temporary file grew"; }
        kill -"$signal" "$pid"
        # (Quiet: no job report from the shell.)
        wait "$pid" 2>/dev/null
        status=$?
        if native; then
            [ "$status" -eq "$native_status" ] || fail "SIG$signal: status $status, expected $native_status"
        else
            [ "$status" -ne 0 ] || fail "SIG$signal: status 0"
        fi
        [ "$(cat kept.out)" = "keep me" ] || fail "SIG$signal: OUTPUT was changed"
        no_temporary_files
    done <<'CASES'
INT 130
TERM 143
HUP 129
CASES
    ;;
write_failures)
    while IFS='|' read -r label args; do
        read -ra words <<<"$args"
        convert "${words[@]}" >/dev/full 2>full.err
        status=$?
        [ "$status" -eq 1 ] || fail "$label into /dev/full: exited $status: $(cat full.err)"
        grep -q 'cannot write standard output' full.err || fail "$label: message: $(cat full.err)"
    done <<'CASES'
--help|--help
--version|--version
--table|--to-ascii --table
CASES

    # The write fails while the reader waits for more input.
    mkfifo slow.fifo
    { printf 'a'; exec sleep 600; } >slow.fifo &
    background+=($!)
    timeout 20 "${runner[@]}" "$program" --to-ebcdic <slow.fifo >/dev/full 2>slow.err
    status=$?
    [ "$status" -ne 124 ] || fail "a failed write waited for more input"
    [ "$status" -eq 1 ] || fail "a failed write exited $status: $(cat slow.err)"
    grep -q 'cannot write standard output' slow.err || fail "message: $(cat slow.err)"

    # A device that fails, given with -o.
    device=/dev/full
    if is_root; then
        mknod full.device c 1 7 || fail "mknod failed"
        device=full.device
    fi
    printf 'ABC\n' >input.txt
    convert --to-ebcdic input.txt -o "$device" 2>device.err && fail "-o $device reported success"
    grep -qF "cannot write '$device'" device.err || fail "message: $(cat device.err)"
    [ -c "$device" ] || fail "$device is no longer a device"
    ;;
names)
    # Names outside any ANSI code page (the Windows program takes UTF-16
    # arguments), and a control character, shown escaped.
    printf 'ABC\n' >日本.txt
    convert --to-ebcdic 日本.txt -o файл.txt || fail "Unicode names failed"
    [ "$(hex файл.txt)" = "c1 c2 c3 25" ] || fail "файл.txt holds $(hex файл.txt)"
    expect_exit 1 missing.err --to-ebcdic 欠落.txt
    grep -qF "cannot open '欠落.txt'" missing.err || fail "message: $(cat missing.err)"
    expect_exit 1 newline.err --to-ebcdic $'new\nline.txt'
    [ "$(wc -l <newline.err)" -eq 1 ] || fail "the name broke the message's line: $(cat newline.err)"
    grep -qF "'new\nline.txt'" newline.err || fail "message: $(cat newline.err)"
    ;;
kept_attributes)
    # What a replaced file keeps: the whole conversion runs in place.
    printf 'ABC\n' >data.txt
    if native; then
        chmod 640 data.txt
        if setfattr -n user.origin -v host data.txt 2>/dev/null; then
            xattr=yes
        else
            xattr=no
            skip "extended attributes: this file system takes none"
        fi
        convert --to-ebcdic data.txt -o data.txt || fail "conversion failed"
        [ "$(stat -c %a data.txt)" = 640 ] || fail "permissions $(stat -c %a data.txt), expected 640"
        if [ "$xattr" = yes ]; then
            [ "$(getfattr --only-values -n user.origin data.txt 2>/dev/null)" = host ] ||
                fail "the extended attribute was lost"
        fi
    else
        # The Unix permission bits do not pass through Wine's ReplaceFileW;
        # the Windows attributes must.
        "${runner[@]}" attrib +h data.txt >/dev/null 2>&1
        convert --to-ebcdic data.txt -o data.txt || fail "conversion failed"
        attributes=$("${runner[@]}" attrib data.txt 2>/dev/null | tr -d '\r')
        [[ "$attributes" =~ ^A\ +H\  ]] || fail "the hidden attribute was lost: $attributes"
    fi
    [ "$(hex data.txt)" = "c1 c2 c3 25" ] || fail "data.txt holds $(hex data.txt)"

    # A file without an ACL in a folder with a default ACL gets none: the
    # temporary file's inherited ACL must go.
    if native && mkdir acl-folder && printf 'ABC\n' >acl-folder/plain.txt && chmod 644 acl-folder/plain.txt &&
        setfacl -d -m u:nobody:rwx acl-folder 2>/dev/null; then
        convert --to-ebcdic acl-folder/plain.txt -o acl-folder/plain.txt || fail "conversion in acl-folder failed"
        getfattr -n system.posix_acl_access acl-folder/plain.txt >/dev/null 2>&1 &&
            fail "the folder's default ACL was added: $(getfacl -c acl-folder/plain.txt 2>/dev/null | tr '\n' ' ')"
        [ "$(stat -c %a acl-folder/plain.txt)" = 644 ] ||
            fail "permissions in acl-folder $(stat -c %a acl-folder/plain.txt), expected 644"
    else
        skip "default ACL: natively, with setfacl, on a file system with ACLs"
    fi

    if ! is_root || ! native; then
        skip "owner and setuid: root, natively, only"
    else
        # Root keeps another user's file theirs, setuid bit included.
        printf 'ABC\n' >theirs.txt
        chown nobody:nogroup theirs.txt && chmod 4750 theirs.txt
        convert --to-ebcdic theirs.txt -o theirs.txt || fail "conversion of nobody's file failed"
        [ "$(stat -c '%U:%G %a' theirs.txt)" = "nobody:nogroup 4750" ] ||
            fail "nobody's file became $(stat -c '%U:%G %a' theirs.txt)"
        # A file capability, which any write clears, is set again at the end.
        printf 'ABC\n' >capable.txt
        capability=0x0100000200200000000000000000000000000000  # cap_net_raw, effective
        setfattr -n security.capability -v "$capability" capable.txt || fail "cannot set a file capability"
        convert --to-ebcdic capable.txt -o capable.txt || fail "conversion of capable.txt failed"
        kept=$(getfattr -e hex -n security.capability capable.txt 2>/dev/null | sed -n 's/^security.capability=//p')
        [ "$kept" = "$capability" ] || fail "the file capability became '$kept'"
        # nobody replacing root's writable setuid file cannot keep the
        # owner: the setuid and setgid bits go.
        enter_user_folder
        printf 'ABC\n' >setuid.txt
        chmod 6777 setuid.txt
        "${as_user[@]}" --to-ebcdic setuid.txt -o setuid.txt || fail "nobody's conversion failed"
        [ "$(stat -c '%U %a' setuid.txt)" = "nobody 777" ] ||
            fail "root's setuid file became $(stat -c '%U %a' setuid.txt)"
        # nobody's own setuid and setgid file keeps both bits, which its own
        # writes to the file would clear.
        runuser -u nobody -- sh -c 'printf "ABC\n" >own.txt && chmod 6755 own.txt' ||
            fail "cannot make nobody's own setuid file"
        "${as_user[@]}" --to-ebcdic own.txt -o own.txt || fail "nobody's conversion of its own file failed"
        [ "$(stat -c '%U %a' own.txt)" = "nobody 6755" ] ||
            fail "nobody's own setuid file became $(stat -c '%U %a' own.txt)"
    fi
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
