#!/usr/bin/env bash
# A folder that the user may write but not read (a drop box): a new file is
# written there, and the program says nothing and exits 0, as '>' does.
. "$(dirname "$0")/init.sh"

is_root || skip_ "needs a folder that another user may write but not read (run as root)"
enter_user_folder
mkdir box && chmod 1733 box && printf 'ABC\n' >input.txt && chmod 644 input.txt ||
    framework_failure_ "cannot make the drop box"
"${as_user[@]}" --to-ebcdic input.txt -o box/up.ebc 2>box.err
status=$?
[ "$status" -eq 0 ] || fail_ "exited $status: $(cat box.err)"
[ -s box.err ] && fail_ "messages: $(cat box.err)"
[ "$(hex box/up.ebc)" = "c1 c2 c3 25" ] || fail_ "box/up.ebc holds $(hex box/up.ebc)"
no_temporary_files box
pass_
