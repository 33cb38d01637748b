#!/usr/bin/env bash
# A file without an ACL in a folder with a default ACL gets none: the
# temporary file's inherited ACL must go.
. "$(dirname "$0")/init.sh"

native || skip_ "default ACL: natively only"
mkdir acl-folder && printf 'ABC\n' >acl-folder/plain.txt && chmod 644 acl-folder/plain.txt ||
    framework_failure_ "cannot make acl-folder"
setfacl -d -m u:nobody:rwx acl-folder 2>/dev/null || skip_ "default ACL: needs setfacl and a file system with ACLs"
convert --to-ebcdic acl-folder/plain.txt -o acl-folder/plain.txt || fail_ "conversion in acl-folder failed"
getfattr -n system.posix_acl_access acl-folder/plain.txt >/dev/null 2>&1 &&
    fail_ "the folder's default ACL was added: $(getfacl -c acl-folder/plain.txt 2>/dev/null | tr '\n' ' ')"
[ "$(stat -c %a acl-folder/plain.txt)" = 644 ] ||
    fail_ "permissions in acl-folder $(stat -c %a acl-folder/plain.txt), expected 644"
pass_
