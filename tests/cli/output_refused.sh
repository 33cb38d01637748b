#!/usr/bin/env bash
# An OUTPUT that cannot be written is refused up front, whoever runs it: a
# folder, and under Wine a read-only file (Windows refuses it to every
# user, root under Wine too).
. "$(dirname "$0")/init.sh"

mkdir a-folder
expect_refused "existing folder" a-folder "cannot write 'a-folder': Is a directory" \
    "${runner[@]}" "$program"
if ! native; then
    keep_me read-only.txt && chmod 444 read-only.txt
    expect_refused "read-only target" read-only.txt "cannot write 'read-only.txt': Permission denied" \
        "${runner[@]}" "$program"
fi
pass_
