#!/usr/bin/env bash
# A reader that stops early: no message, a failing status.
. "$(dirname "$0")/init.sh"

head -c 4194304 /dev/zero >zeros.bin
convert --to-ebcdic zeros.bin 2>pipe.err | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -ne 0 ] || fail_ "exit status 0 although output was cut off"
[ -s pipe.err ] && fail_ "messages on a closed pipe: $(head -3 pipe.err)"
if native; then
    # With SIGPIPE ignored the write fails instead: still quiet, still non-zero.
    (trap '' PIPE; convert --to-ebcdic zeros.bin 2>pipe.err | head -c 10 >/dev/null;
     exit "${PIPESTATUS[0]}")
    status=$?
    [ "$status" -ne 0 ] || fail_ "exit status 0 with SIGPIPE ignored"
    [ -s pipe.err ] && fail_ "messages on a closed pipe with SIGPIPE ignored: $(head -3 pipe.err)"
fi
pass_
