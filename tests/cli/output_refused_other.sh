#!/usr/bin/env bash
# Another user's file is refused up front to an ordinary user: one it may
# not write, and one in a sticky folder that forbids the rename.
. "$(dirname "$0")/init.sh"

is_root || skip_ "needs a file of another user (run as root)"
enter_user_folder
# Root owns these; nobody owns the folder.
keep_me theirs.txt sticky/theirs.txt
chmod 666 sticky/theirs.txt
chmod 1777 sticky
expect_refused "another user's file" theirs.txt "cannot write 'theirs.txt': Permission denied" "${as_user[@]}"
expect_refused "sticky folder" sticky/theirs.txt "(> 'sticky/theirs.txt') to write to it directly" \
    "${as_user[@]}"
pass_
