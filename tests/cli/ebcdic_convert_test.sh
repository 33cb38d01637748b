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
INT 130 --to-ebcdic
TERM 143 --to-ebcdic
HUP 129 --to-ebcdic
INT 130 --to-ascii --records fixed:80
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
        if setfattr -n security.capability -v "$capability" capable.txt 2>/dev/null; then
            convert --to-ebcdic capable.txt -o capable.txt || fail "conversion of capable.txt failed"
            kept=$(getfattr -e hex -n security.capability capable.txt 2>/dev/null |
                sed -n 's/^security.capability=//p')
            [ "$kept" = "$capability" ] || fail "the file capability became '$kept'"
        else
            skip "file capability: this file system takes none"
        fi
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
    while IFS='|' read -r label args message; do
        read -ra words <<<"$args"
        expect_exit 2 usage.err "${words[@]}"
        [ "$(wc -l <usage.err)" -eq 2 ] || fail "$label: expected a message and a hint: $(cat usage.err)"
        tr -d '\r' <usage.err >usage.txt
        grep -qxF "ebcdic-convert: $message" usage.txt || fail "$label: expected '$message' in: $(cat usage.txt)"
        grep -qxF "Try 'ebcdic-convert --help'." usage.txt || fail "$label: no hint to use --help"
        [ -s stdout.out ] && fail "$label: wrote to standard output"
    done <<'CASES'
no direction|in.bin|choose a direction: --to-ebcdic or --to-ascii
both directions|--to-ebcdic --to-ascii in.bin|choose one direction: --to-ebcdic or --to-ascii
unknown option|--to-ebcdic --fast in.bin|unknown option '--fast'
missing -o argument|--to-ebcdic in.bin -o|-o: 1 required OUTPUT missing
two inputs|--to-ebcdic a.bin b.bin|more than one INPUT: 'b.bin'
two outputs|--to-ebcdic in.bin -o a.out -o b.out|more than one OUTPUT: 'b.out'
table without direction|--table|choose a direction: --to-ebcdic or --to-ascii
table with INPUT|--to-ebcdic --table in.bin|--table reads no INPUT: 'in.bin'
table with -o|--to-ascii --table -o table.out|--table writes only to standard output, not to -o
unknown record format|--to-ascii --records text in.bin|--records 'text': the format must be fixed:N, variable or blocked
record length 0|--to-ascii --records fixed:0 in.bin|--records 'fixed:0': the record length N must be a number from 1 to 32760
record length past 32760|--to-ebcdic --records fixed:32761 in.bin|--records 'fixed:32761': the record length N must be a number from 1 to 32760
record length not a number|--to-ascii --records fixed:+80 in.bin|--records 'fixed:+80': the record length N must be a number from 1 to 32760
--records without FORMAT|--to-ascii --records|--records: 1 required FORMAT missing
--records twice|--to-ascii --records variable --records blocked in.bin|more than one --records: 'blocked'
block size below 8|--to-ebcdic --records blocked --block-size 7 in.bin|--block-size '7': the block size must be a number from 8 to 32760
block size past 32760|--to-ebcdic --records blocked --block-size 32761 in.bin|--block-size '32761': the block size must be a number from 8 to 32760
--block-size for variable records|--to-ebcdic --records variable --block-size 100 in.bin|--block-size needs --to-ebcdic --records blocked
--block-size with --to-ascii|--to-ascii --records blocked --block-size 100 in.bin|--block-size needs --to-ebcdic --records blocked
--keep-padding with --to-ebcdic|--to-ebcdic --records fixed:80 --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
--keep-padding for variable records|--to-ascii --records variable --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
--keep-padding without --records|--to-ascii --keep-padding in.bin|--keep-padding needs --to-ascii --records fixed:N
unknown line end|--to-ascii --records variable --line-end cr in.bin|--line-end 'cr': the line end must be lf or crlf
--line-end with --to-ebcdic|--to-ebcdic --records variable --line-end crlf in.bin|--line-end needs --to-ascii --records FORMAT
--line-end without --records|--to-ascii --line-end crlf in.bin|--line-end needs --to-ascii --records FORMAT
--records with --table|--to-ascii --table --records variable|--table prints the byte table and takes no --records
a flag given a value|--to-ascii=yes in.bin|--to-ascii takes no value
a direction given false|--to-ebcdic --to-ascii=false in.bin|--to-ascii takes no value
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
    for option in --to-ebcdic --to-ascii -o --records --block-size --keep-padding --line-end --table \
        --help --version; do
        grep -q -- "^  .*$option" help.out || fail "--help does not describe $option"
    done
    for format in fixed:80 variable blocked; do
        grep -q -- "^ *ebcdic-convert --to-.* --records $format " help.out || fail "--help gives no example of $format"
    done
    [ "$(convert --version | tr -d '\r')" = "ebcdic-convert $version" ] || fail "--version: $(convert --version)"
    ;;
records_formats)
    # Each row: FORMAT, options for --to-ascii and for --to-ebcdic, which
    # ways it converts (both, to-ascii, to-ebcdic), then the EBCDIC records
    # and the ASCII lines as printf formats. In EBCDIC, A to D are C1 to C4,
    # space 40, CR 0D.
    while IFS='|' read -r label format ascii_options ebcdic_options ways records lines; do
        # shellcheck disable=SC2059
        printf "$records" >records.in && printf "$lines" >lines.in
        read -ra to_ascii <<<"--to-ascii --records $format $ascii_options"
        read -ra to_ebcdic <<<"--to-ebcdic --records $format $ebcdic_options"
        if [ "$ways" != to-ebcdic ]; then
            convert "${to_ascii[@]}" records.in -o lines.out 2>records.err ||
                fail "$label: ${to_ascii[*]} failed: $(cat records.err)"
            cmp -s lines.out lines.in || fail "$label: to lines gave $(hex lines.out), expected $(hex lines.in)"
        fi
        if [ "$ways" != to-ascii ]; then
            convert "${to_ebcdic[@]}" lines.in -o records.out 2>records.err ||
                fail "$label: ${to_ebcdic[*]} failed: $(cat records.err)"
            cmp -s records.out records.in ||
                fail "$label: to records gave $(hex records.out), expected $(hex records.in)"
        fi
    done <<'CASES'
fixed: trailing spaces go, leading ones stay, spaces only are an empty line|fixed:4|||both|\xc1\xc2\x40\x40\x40\xc3\x40\x40\x40\x40\x40\x40\xc1\xc2\xc3\xc4|AB\n C\n\nABCD\n
fixed: empty input|fixed:4|||both||
fixed:1|fixed:1|||both|\xc1\x40\xc2|A\n\nB\n
fixed: CRLF input|fixed:4|||to-ebcdic|\xc1\xc2\x40\x40\x40\x40\x40\x40\xc3\xc4\x40\x40|AB\r\n\r\nCD\r\n
fixed: the last line without line end|fixed:4|||to-ebcdic|\xc1\xc2\x40\x40\xc3\xc4\x40\x40|AB\nCD
fixed: a line's trailing spaces become padding|fixed:4|||to-ebcdic|\xc1\x40\x40\x40|A  \n
fixed: --keep-padding|fixed:4|--keep-padding||both|\xc1\x40\x40\x40\x40\x40\x40\x40|A   \n    \n
fixed: --line-end crlf keeps a CR that ends the data|fixed:4|--line-end crlf||both|\xc1\x0d\x40\x40\xc2\x40\x40\x40|A\r\r\nB\r\n
variable: an empty record, and spaces kept|variable|||both|\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x07\x00\x00\x40\xc3\x40|AB\n\n C \n
variable: empty input|variable|||both||
variable: CRLF input, the last line without line end|variable|||to-ebcdic|\x00\x06\x00\x00\xc1\xc2\x00\x05\x00\x00\xc3|AB\r\nC
variable: a CR not before LF is data|variable|||both|\x00\x07\x00\x00\xc1\x0d\xc2|A\rB\n
variable: --line-end crlf|variable|--line-end crlf||both|\x00\x06\x00\x00\xc1\x0d\x00\x05\x00\x00\xc2|A\r\r\nB\r\n
blocked: records in one block|blocked|||both|\x00\x14\x00\x00\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x06\x00\x00\xc3\xc4|AB\n\nCD\n
blocked: --block-size 16 starts a block for a record that does not fit|blocked||--block-size 16|both|\x00\x0e\x00\x00\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x0a\x00\x00\x00\x06\x00\x00\xc3\xc4|AB\n\nCD\n
blocked: --block-size 8 holds one empty record a block|blocked||--block-size 8|both|\x00\x08\x00\x00\x00\x04\x00\x00\x00\x08\x00\x00\x00\x04\x00\x00|\n\n
blocked: empty input|blocked|||both||
blocked: the last line without line end|blocked|||to-ebcdic|\x00\x0a\x00\x00\x00\x06\x00\x00\xc1\xc2|AB
blocked: blocks packed otherwise|blocked|||to-ascii|\x00\x09\x00\x00\x00\x05\x00\x00\xc1\x00\x09\x00\x00\x00\x05\x00\x00\xc2|A\nB\n
blocked: an extended BDW|blocked|||to-ascii|\x80\x00\x00\x0e\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00|AB\n\n
CASES
    ;;
records_longest)
    # A line of the most bytes that each format holds becomes one record and
    # comes back; one byte more is refused.
    while read -r format most header; do
        head -c "$most" /dev/zero | tr '\0' x >longest.txt && echo >>longest.txt
        convert --to-ebcdic --records "$format" longest.txt -o longest.out || fail "$format: --to-ebcdic failed"
        [ "$(stat -c %s longest.out)" -eq 32760 ] || fail "$format: $(stat -c %s longest.out) bytes, expected 32760"
        head -c ${#header} longest.out >header.out
        [ "$(od -An -v -tx1 longest.out | tr -d ' \n' | head -c ${#header})" = "$header" ] ||
            fail "$format: starts with $(hex header.out)"
        convert --to-ascii --records "$format" longest.out -o back.txt || fail "$format: --to-ascii failed"
        cmp -s back.txt longest.txt || fail "$format: the way back differs"
        printf 'y' | cat - longest.txt >longer.txt
        expect_exit 1 longer.err --to-ebcdic --records "$format" longer.txt -o longer.out
        grep -qF "line 1 at byte 0: longer than $most bytes" longer.err ||
            fail "$format: message: $(cat longer.err)"
    done <<'CASES'
fixed:32760 32760 a7a7a7a7
variable 32756 7ff80000a7a7
blocked 32752 7ff800007ff40000a7a7
CASES
    ;;
records_malformed)
    # Each row: the options, the input as a printf format, and the message
    # after "ebcdic-convert: ". OUTPUT stays as it was.
    printf 'keep me' >kept.out
    while IFS='|' read -r label args input message; do
        # shellcheck disable=SC2059
        printf "$input" >bad.in
        read -ra words <<<"$args"
        convert "${words[@]}" -o kept.out <bad.in >/dev/null 2>malformed.err
        status=$?
        [ "$status" -eq 1 ] || fail "$label: exited $status, expected 1: $(cat malformed.err)"
        [ "$(tr -d '\r' <malformed.err)" = "ebcdic-convert: $message" ] ||
            fail "$label: message: $(cat malformed.err)"
        [ "$(cat kept.out)" = "keep me" ] || fail "$label: OUTPUT was changed"
        no_temporary_files
    done <<'CASES'
fixed: size not a multiple of N|--to-ascii --records fixed:4 bad.in|\xc1\xc2\xc3\xc4\xc1\xc2|'bad.in': record 2 at byte 4: the last record has 2 bytes, not 4
fixed: EBCDIC LF in the data|--to-ascii --records fixed:4 bad.in|\xc1\xc2\xc3\xc4\xc1\x25\x40\x40|'bad.in': record 2 at byte 4: holds EBCDIC 0x25 at byte 5, which becomes a line feed
fixed: data that ends with EBCDIC CR|--to-ascii --records fixed:4 bad.in|\xc1\xc2\x0d\x40|'bad.in': record 1 at byte 0: ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end would take in (--line-end crlf keeps it)
variable: RDW length below 4|--to-ascii --records variable bad.in|\x00\x06\x00\x00\xc1\xc2\x00\x02\x00\x00|'bad.in': record 2 at byte 6: the RDW gives length 2, outside 4 to 32760
variable: RDW length past 32760|--to-ascii --records variable bad.in|\x7f\xf9\x00\x00\xc1|'bad.in': record 1 at byte 0: the RDW gives length 32761, outside 4 to 32760
variable: RDW bytes 2 and 3 not zero|--to-ascii --records variable bad.in|\x00\x05\x00\x01\xc1|'bad.in': record 1 at byte 0: bytes 2 and 3 of the RDW are 0x0001, not zero
variable: a segment of a spanned record|--to-ascii --records variable bad.in|\x00\x05\x01\x00\xc1|'bad.in': record 1 at byte 0: the RDW marks a segment of a spanned record; spanned records are not supported
variable: a record past the end of the file|--to-ascii --records variable bad.in|\x00\x08\x00\x00\xc1\xc2|'bad.in': record 1 at byte 0: runs past the end of the file: the RDW gives length 8, and the file holds 6 bytes of it
variable: an RDW cut by the end of the file|--to-ascii --records variable bad.in|\x00\x05\x00\x00\xc1\x00\x08|'bad.in': record 2 at byte 5: runs past the end of the file: an RDW takes 4 bytes, and the file holds 2
variable: EBCDIC LF in the data, on standard input|--to-ascii --records variable|\x00\x06\x00\x00\xc1\x25|standard input: record 1 at byte 0: holds EBCDIC 0x25 at byte 5, which becomes a line feed
blocked: BDW length below 8|--to-ascii --records blocked bad.in|\x00\x04\x00\x00\x00\x04\x00\x00|'bad.in': block 1 at byte 0: the BDW gives length 4, outside 8 to 32760
blocked: BDW bytes 2 and 3 not zero|--to-ascii --records blocked bad.in|\x00\x0a\x00\x01\x00\x06\x00\x00\xc1\xc2|'bad.in': block 1 at byte 0: bytes 2 and 3 of the BDW are 0x0001, not zero
blocked: extended BDW length below 8|--to-ascii --records blocked bad.in|\x80\x00\x00\x07\x00\x00\x00|'bad.in': block 1 at byte 0: the extended BDW gives length 7, outside 8 to 2147483647
blocked: a record past the end of its block|--to-ascii --records blocked bad.in|\x00\x0c\x00\x00\x00\x0a\x00\x00\xc1\xc2\xc3\xc4\xc5\xc6|'bad.in': record 1 at byte 4: runs past the end of its block: the RDW gives length 10, and block 1 has 8 bytes left
blocked: a block past the end of the file|--to-ascii --records blocked bad.in|\x00\x64\x00\x00\x00\x06\x00\x00\xc1\xc2|'bad.in': block 1 at byte 0: runs past the end of the file: the BDW gives length 100, and the file holds 10 bytes of it
blocked: a segment of a spanned record in the second block|--to-ascii --records blocked bad.in|\x00\x09\x00\x00\x00\x05\x00\x00\xc1\x00\x09\x00\x00\x00\x05\x02\x00\xc2|'bad.in': record 2 at byte 13: the RDW marks a segment of a spanned record; spanned records are not supported
fixed: a line longer than N|--to-ebcdic --records fixed:4 bad.in|AB\nABCDE\n|'bad.in': line 2 at byte 3: longer than 4 bytes, the most a fixed:4 record holds
blocked: a line longer than the block size allows|--to-ebcdic --records blocked --block-size 100 bad.in|a\n%93s\r\n|'bad.in': line 2 at byte 2: longer than 92 bytes, the most a record in blocks of 100 bytes holds
CASES

    # Malformed input ends the program at once, while the input is still
    # open and may never end.
    mkfifo slow.fifo
    { printf '\x00\x05\x00\x00\xc1\x00\x02\x00\x00'; exec sleep 600; } >slow.fifo &
    background+=($!)
    timeout 20 "${runner[@]}" "$program" --to-ascii --records variable <slow.fifo >/dev/null 2>slow.err
    status=$?
    [ "$status" -ne 124 ] || fail "malformed input waited for more input"
    [ "$status" -eq 1 ] || fail "malformed input on an open pipe exited $status: $(cat slow.err)"
    grep -qF 'standard input: record 2 at byte 5' slow.err || fail "message: $(cat slow.err)"
    ;;
records_large)
    # Lines of up to 80 and up to 32752 bytes (any byte but LF, none ending
    # in CR or space) through each format and back, in many 128 KiB chunks,
    # which neither 80 nor 32760 divides. The references are built here: dd
    # pads the lines into fixed records, perl puts RDWs and BDWs around the
    # lines, and the byte mode translates.
    make_lines() {
        perl -e 'srand($ARGV[2]);
            for (1 .. $ARGV[0]) {
                my $n = rand() < 0.6 ? int(rand(81)) : int(rand($ARGV[1] + 1));
                my $line = join "", map { chr(int(rand(256))) } 1 .. $n;
                $line =~ tr/\n/./;
                $line =~ s/[\r ]$/./;
                print $line, "\n";
            }' "$@"
    }
    # RDW records around the lines of EBCDIC text on standard input, each
    # ended by EBCDIC LF (25), packed into blocks of at most SIZE bytes
    # unless SIZE is 0.
    frame() {
        perl -0777 -ne 'BEGIN { $size = shift @ARGV; $blocked = "" }
            my @lines = split /\x25/, $_, -1;
            pop @lines;
            for my $data (@lines) {
                my $record = pack("nn", length($data) + 4, 0) . $data;
                if (!$size) { print $record; next }
                if ($blocked ne "" && 4 + length($blocked) + length($record) > $size) {
                    print pack("nn", 4 + length($blocked), 0), $blocked;
                    $blocked = "";
                }
                $blocked .= $record;
            }
            print pack("nn", 4 + length($blocked), 0), $blocked if $blocked ne "";' "$1"
    }
    make_lines 60000 80 1 >short.txt
    make_lines 500 32752 2 >long.txt
    convert --to-ebcdic short.txt -o short.ebc && convert --to-ebcdic long.txt -o long.ebc ||
        fail "byte mode failed"
    dd conv=block cbs=80 status=none <short.txt | convert --to-ebcdic >fixed80.ref
    dd conv=block cbs=32760 status=none <long.txt | convert --to-ebcdic >fixed32760.ref
    frame 0 <long.ebc >variable.ref
    frame 32760 <long.ebc >blocked.ref
    frame 1000 <short.ebc >blocked1000.ref
    while read -r label lines reference args; do
        read -ra words <<<"$args"
        [ "$(stat -c %s "$reference")" -gt $((16 * 131072)) ] || fail "$label: the reference spans too few chunks"
        convert --to-ebcdic "${words[@]}" <"$lines" >records.out || fail "$label: --to-ebcdic failed"
        cmp -s records.out "$reference" || fail "$label: the records differ from the reference"
        read -ra back <<<"${args%--block-size*}"
        convert --to-ascii "${back[@]}" "$reference" -o lines.out || fail "$label: --to-ascii failed"
        cmp -s lines.out "$lines" || fail "$label: the lines differ from the original"
    done <<'CASES'
fixed:80 short.txt fixed80.ref --records fixed:80
fixed:32760 long.txt fixed32760.ref --records fixed:32760
variable long.txt variable.ref --records variable
blocked long.txt blocked.ref --records blocked
blocked-1000 short.txt blocked1000.ref --records blocked --block-size 1000
CASES
    ;;
flat_memory)
    # About 1 GiB in each mode, read from a sparse file (which costs no disk)
    # or a pipe; the last row writes 32760 bytes for each byte it reads.
    truncate -s 1G sparse.bin
    truncate -s $((80 * 13421772)) records.bin
    lines() { yes 'A line of text, as a report or a program would have it.' | head -c 1G; }
    empty_lines() { yes '' | head -c 32768; }
    blocks() { lines | "$program" --to-ebcdic --records blocked; }
    while IFS='|' read -r label producer args; do
        read -ra words <<<"$args"
        # (yes ends by SIGPIPE: only the program's status counts.)
        $producer | /usr/bin/time -f '%M' -o rss.txt "$program" "${words[@]}" >/dev/null
        [ "${PIPESTATUS[1]}" -eq 0 ] || fail "$label: conversion failed"
        rss_kib=$(tail -1 rss.txt)
        echo "$label: peak resident memory $rss_kib KiB"
        [ "$rss_kib" -lt 8192 ] || fail "$label: peak resident memory $rss_kib KiB"
    done <<'CASES'
bytes|cat sparse.bin|--to-ebcdic
fixed:80 to lines|cat records.bin|--to-ascii --records fixed:80
lines to variable records|lines|--to-ebcdic --records variable
blocked records to lines|blocks|--to-ascii --records blocked
empty lines to fixed:32760 records|empty_lines|--to-ebcdic --records fixed:32760
CASES
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok: $case_name"
