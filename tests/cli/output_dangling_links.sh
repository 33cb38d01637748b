#!/usr/bin/env bash
# A dangling symlink and a deleted file's /proc link as OUTPUT.
. "$(dirname "$0")/init.sh"

native || skip_ "Wine does not show dangling symlinks to Windows programs"
want="c1 c2 c3 25"
printf 'ABC\n' >input.txt
ln -s created.txt dangling.txt
convert --to-ebcdic input.txt -o dangling.txt || fail_ "-o a dangling symlink failed"
[ -L dangling.txt ] || fail_ "the dangling symlink was replaced"
[ "$(hex created.txt)" = "$want" ] || fail_ "the file the link names holds $(hex created.txt)"
# A link in /proc to an open file that has lost its name is written
# as '>' writes it: no new file "… (deleted)" appears.
exec 3>unnamed.out && rm unnamed.out
convert --to-ebcdic input.txt -o /dev/fd/3 || fail_ "-o an open, deleted file failed"
[ "$(hex /proc/self/fd/3)" = "$want" ] || fail_ "the deleted file holds $(hex /proc/self/fd/3)"
exec 3>&-
[ -z "$(find . -name '*deleted*')" ] || fail_ "-o /dev/fd/3 made $(find . -name '*deleted*')"
pass_
