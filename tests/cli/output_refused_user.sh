#!/usr/bin/env bash
# An ordinary user's OUTPUT that cannot be written, or not replaced safely,
# is refused up front: a read-only file, a file in a read-only folder.
. "$(dirname "$0")/init.sh"

enter_user_folder
keep_me read-only.txt locked/open.txt
chmod 444 read-only.txt
chmod 666 locked/open.txt
chmod 555 locked
# As root, nobody owns the folder and read-only.txt.
if is_root; then
    chown nobody: read-only.txt || framework_failure_ "cannot give read-only.txt to nobody"
fi
if native; then
    expect_refused "read-only target" read-only.txt "cannot write 'read-only.txt': Permission denied" \
        "${as_user[@]}"
fi
expect_refused "read-only folder" locked/open.txt "(> 'locked/open.txt') to write to it directly" "${as_user[@]}"
pass_
