#!/usr/bin/env bash
# The single-byte pages beyond Latin-1 (Arabic, Hebrew, Thai, Greek,
# Cyrillic, ...) against uconv: every byte to UTF-8, the bytes a page
# leaves without a character refused with their place or written as
# U+FFFD, as ICU writes them, and ICU's UTF-8 back as the bytes.
. "$(dirname "$0")/code_pages_init.sh"

lacking=0
for page in "${new_single_byte_pages[@]}"; do
    icu=$(icu_converter "$page")
    [ -n "$icu" ] || framework_failure_ "uconv lacks page $page"
    uconv -f "$icu" -t UTF-8 --callback substitute all-bytes.bin >expected.utf8
    convert --to-ascii --code-page "$page" --substitute all-bytes.bin -o page.utf8 2>stderr.out ||
        fail_ "$page: --to-ascii --substitute failed"
    cmp page.utf8 expected.utf8 || fail_ "$page: UTF-8 differs from ICU's"
    # The bytes without a character: where the first stands, and how many.
    first=$(uconv -f "$icu" -t UTF-16BE --callback substitute all-bytes.bin | od -An -v -tx1 | tr -s ' \n' ' ' |
        awk '{ for (i = 1; i < NF; i += 2) if ($i $(i + 1) == "fffd") { print (i - 1) / 2; exit } }')
    if [ -z "$first" ]; then
        [ -s stderr.out ] && fail_ "$page: a count where nothing was substituted: $(text stderr.out)"
        convert --to-ascii --code-page "$page" all-bytes.bin -o plain.utf8 || fail_ "$page: --to-ascii failed"
        cmp plain.utf8 expected.utf8 || fail_ "$page: UTF-8 without --substitute differs"
    else
        lacking=$((lacking + 1))
        count=$(uconv -f "$icu" -t UTF-16BE --callback substitute all-bytes.bin | od -An -v -tx1 |
            tr -s ' \n' ' ' | awk '{ n = 0; for (i = 1; i < NF; i += 2) n += $i $(i + 1) == "fffd"; print n }')
        [ "$(text stderr.out)" = "ebcdic-convert: $count U+FFFD written: one for each byte without a character in the page" ] ||
            fail_ "$page: count $(text stderr.out), expected $count"
        rm -f refused.utf8
        expect_exit 1 stderr.out --to-ascii --code-page "$page" all-bytes.bin -o refused.utf8
        # all-bytes.bin has LF (0x25) at byte 37: line 2 begins at byte 38.
        if [ "$first" -lt 38 ]; then where="line 1, column $((first + 1))"; else where="line 2, column $((first - 37))"; fi
        want=$(printf "ebcdic-convert: 'all-bytes.bin': %s, byte %d: EBCDIC 0x%02X has no character in code page %s" \
            "$where" "$first" "$first" "$page")
        [ "$(text stderr.out)" = "$want" ] || fail_ "$page: $(text stderr.out), expected $want"
        [ -e refused.utf8 ] && fail_ "$page: OUTPUT written although refused"
    fi
    # Back: ICU's UTF-8 of the bytes that have a character.
    uconv -f "$icu" -t UTF-8 --callback skip all-bytes.bin >assigned.utf8
    uconv -f UTF-8 -t "$icu" assigned.utf8 >expected.bin
    convert --to-ebcdic --code-page "$page" assigned.utf8 -o back.bin || fail_ "$page: --to-ebcdic failed"
    cmp back.bin expected.bin || fail_ "$page: EBCDIC differs from ICU's"
done
[ "$lacking" -ge 8 ] || fail_ "only $lacking pages lack a byte"
pass_
