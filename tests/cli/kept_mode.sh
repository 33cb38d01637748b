#!/usr/bin/env bash
# A replaced file keeps its permissions (natively) or its Windows attributes
# (under Wine): the whole conversion runs in place.
. "$(dirname "$0")/init.sh"

printf 'ABC\n' >data.txt
if native; then
    chmod 640 data.txt
    convert --to-ebcdic data.txt -o data.txt || fail_ "conversion failed"
    [ "$(stat -c %a data.txt)" = 640 ] || fail_ "permissions $(stat -c %a data.txt), expected 640"
else
    # The Unix permission bits do not pass through Wine's ReplaceFileW;
    # the Windows attributes must.
    "${runner[@]}" attrib +h data.txt >/dev/null 2>&1
    convert --to-ebcdic data.txt -o data.txt || fail_ "conversion failed"
    attributes=$("${runner[@]}" attrib data.txt 2>/dev/null | tr -d '\r')
    [[ "$attributes" =~ ^A\ +H\  ]] || fail_ "the hidden attribute was lost: $attributes"
fi
[ "$(hex data.txt)" = "c1 c2 c3 25" ] || fail_ "data.txt holds $(hex data.txt)"
pass_
