# What every ebcdic-convert case shares; each case file sources it first.
# usage: CASE.sh PROGRAM FIXTURES VERSION WORKDIR [RUNNER...]
# RUNNER (for example wine) is put before PROGRAM on every run. A case
# exits 0 when it passes (pass_), 1 when the program fails it (fail_), 77
# when it cannot run here, as the wrong user or under Wine (skip_), and 99
# when the case itself cannot be set up (framework_failure_).
set -uo pipefail
case_name=$(basename "$0" .sh)
program=$1 fixtures=$2 version=$3 work=$4
shift 4
runner=("$@")

pass_() {
    echo "ok: $case_name"
    exit 0
}
fail_() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}
skip_() {
    echo "skipped ($case_name): $*"
    exit 77
}
framework_failure_() {
    echo "cannot set up ($case_name): $*" >&2
    exit 99
}

# Folders a case may have made read-only.
[ -d "$work" ] && chmod -R u+w "$work" 2>/dev/null
rm -rf "$work" && mkdir -p "$work" && cd "$work" || framework_failure_ "cannot make $work"

convert() { "${runner[@]}" "$program" "$@"; }
native() { [ ${#runner[@]} -eq 0 ]; }
is_root() { [ "$(id -u)" -eq 0 ]; }

# expect_exit CODE STDERR_FILE ARGS...: runs the program, checks its status.
expect_exit() {
    local want=$1 errors=$2
    shift 2
    convert "$@" >stdout.out 2>"$errors" </dev/null
    local got=$?
    [ "$got" -eq "$want" ] || fail_ "'$*' exited $got, expected $want: $(cat "$errors")"
}

no_temporary_files() {
    local left
    left=$(find "${1:-.}" -name '.ebcdic-*' | head -1)
    [ -z "$left" ] || fail_ "temporary file left behind: $left"
}

hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# pieces FILE CUT...: FILE on standard output with a pause at each byte
# offset CUT (in increasing order), so that a reader of a pipe gets it in
# those pieces.
pieces() {
    local file=$1 at=0 cut
    shift
    for cut in "$@"; do
        tail -c +$((at + 1)) "$file" | head -c $((cut - at))
        sleep 0.05
        at=$cut
    done
    tail -c +$((at + 1)) "$file"
}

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
    native || skip_ "root under Wine cannot run as an ordinary user (nobody would need a Wine prefix)"
    user_folder=$(mktemp -d "${TMPDIR:-/tmp}/ebcdic-convert-user.XXXXXX") ||
        framework_failure_ "no folder for nobody"
    cp "$program" "$user_folder/ebcdic-convert" && chmod 755 "$user_folder" &&
        chown nobody: "$user_folder" || framework_failure_ "cannot prepare $user_folder"
    cd "$user_folder" || framework_failure_ "cannot enter $user_folder"
    as_user=(runuser -u nobody -- "$user_folder/ebcdic-convert")
}

# An input that never ends: a writer holds endless.fifo open and writes
# nothing, so a program that reads it waits for ever.
endless_input() {
    mkfifo endless.fifo || framework_failure_ "mkfifo failed"
    sleep 600 >endless.fifo &
    background+=($!)
}

# A sparse file much larger than any case converts before it is stopped.
large_sparse_file() { truncate -s 4G "$1" || framework_failure_ "cannot make a sparse file"; }

# expect_refused LABEL OUTPUT PATTERN COMMAND...: COMMAND --to-ebcdic -o
# OUTPUT is refused before any input is read (the input never ends), with
# status 1, PATTERN in its message, OUTPUT as it was ("keep me", or a
# folder) and no temporary file.
expect_refused() {
    local label=$1 output=$2 pattern=$3
    shift 3
    [ -p endless.fifo ] || endless_input
    timeout 30 "$@" --to-ebcdic -o "$output" <endless.fifo >/dev/null 2>refused.err
    local got=$?
    [ "$got" -ne 124 ] || fail_ "$label: read its input instead of refusing up front"
    [ "$got" -eq 1 ] || fail_ "$label: exited $got, expected 1: $(cat refused.err)"
    grep -qF -- "$pattern" refused.err || fail_ "$label: expected '$pattern' in: $(cat refused.err)"
    [ "$(cat "$output" 2>/dev/null)" = "keep me" ] || [ -d "$output" ] || fail_ "$label: OUTPUT was changed"
    no_temporary_files
}

# Makes each named file, in folders as needed, holding "keep me".
keep_me() {
    local name
    for name in "$@"; do
        mkdir -p "$(dirname "$name")" && printf 'keep me' >"$name" || framework_failure_ "cannot make $name"
    done
}
