#!/usr/bin/env bash
# Every code page both ways against uconv, Latin-1 byte for byte, the usual
# spellings of a page, and the default pair of ebcdic.dll.
. "$(dirname "$0")/code_pages_init.sh"

# Every page, both ways, against uconv; and Latin-1 for the pages
# without the euro sign, byte for byte.
for page in "${pages[@]}"; do
    icu=$(icu_name "$page")
    uconv -f "$icu" -t UTF-8 all-bytes.bin >expected.utf8 || fail_ "uconv lacks $icu"
    convert --to-ascii --code-page "$page" all-bytes.bin -o page.utf8 || fail_ "$page: --to-ascii failed"
    cmp page.utf8 expected.utf8 || fail_ "$page: UTF-8 differs from ICU's"
    convert --to-ebcdic --code-page "$page" expected.utf8 -o back.bin || fail_ "$page: --to-ebcdic failed"
    cmp back.bin all-bytes.bin || fail_ "$page: UTF-8 from ICU does not come back as the 256 bytes"
    case $page in
        11[0-9][0-9])
            expect_exit 2 stderr.out --to-ascii --code-page "$page" --encoding latin-1 all-bytes.bin
            ;;
        *)
            uconv -f "$icu" -t ISO-8859-1 all-bytes.bin >expected.latin1 || fail_ "uconv failed"
            convert --to-ascii --code-page "$page" --encoding latin-1 all-bytes.bin -o page.latin1 ||
                fail_ "$page: Latin-1 failed"
            cmp page.latin1 expected.latin1 || fail_ "$page: Latin-1 differs from ICU's"
            convert --to-ebcdic --code-page "$page" --encoding Latin-1 page.latin1 -o back.bin ||
                fail_ "$page: Latin-1 back failed"
            cmp back.bin all-bytes.bin || fail_ "$page: Latin-1 round trip changed the bytes"
            ;;
    esac
done
# The usual spellings name the same page.
for name in 37 cp037 CP37 ibm-037 IBM037 Ibm-37; do
    convert --to-ascii --code-page "$name" all-bytes.bin -o spelled.utf8 || fail_ "'$name' refused"
    uconv -f ibm-37_P100-1995 -t UTF-8 all-bytes.bin | cmp -s - spelled.utf8 || fail_ "'$name' is not 037"
done
# The default is ebcdic.dll's pair, byte for byte, by name or without one.
convert --to-ebcdic all-bytes.bin -o default.bin || fail_ "default failed"
convert --to-ebcdic --code-page dll all-bytes.bin -o dll.bin || fail_ "--code-page dll failed"
convert --to-ebcdic --code-page DLL all-bytes.bin -o dll-upper.bin || fail_ "--code-page DLL failed"
cmp default.bin dll.bin && cmp dll.bin dll-upper.bin || fail_ "--code-page dll differs from the default"
pass_
