#!/usr/bin/env bash
# A replaced file keeps its owner and its setuid and setgid bits where the
# process may keep them, and loses those bits where it may not.
. "$(dirname "$0")/init.sh"

is_root && native || skip_ "owner and setuid: root, natively, only"
# Root keeps another user's file theirs, setuid bit included.
printf 'ABC\n' >theirs.txt
chown nobody:nogroup theirs.txt && chmod 4750 theirs.txt || framework_failure_ "cannot give theirs.txt to nobody"
convert --to-ebcdic theirs.txt -o theirs.txt || fail_ "conversion of nobody's file failed"
[ "$(stat -c '%U:%G %a' theirs.txt)" = "nobody:nogroup 4750" ] ||
    fail_ "nobody's file became $(stat -c '%U:%G %a' theirs.txt)"
# nobody replacing root's writable setuid file cannot keep the
# owner: the setuid and setgid bits go.
enter_user_folder
printf 'ABC\n' >setuid.txt
chmod 6777 setuid.txt
"${as_user[@]}" --to-ebcdic setuid.txt -o setuid.txt || fail_ "nobody's conversion failed"
[ "$(stat -c '%U %a' setuid.txt)" = "nobody 777" ] ||
    fail_ "root's setuid file became $(stat -c '%U %a' setuid.txt)"
# nobody's own setuid and setgid file keeps both bits, which its own
# writes to the file would clear.
runuser -u nobody -- sh -c 'printf "ABC\n" >own.txt && chmod 6755 own.txt' ||
    framework_failure_ "cannot make nobody's own setuid file"
"${as_user[@]}" --to-ebcdic own.txt -o own.txt || fail_ "nobody's conversion of its own file failed"
[ "$(stat -c '%U %a' own.txt)" = "nobody 6755" ] ||
    fail_ "nobody's own setuid file became $(stat -c '%U %a' own.txt)"
pass_
