#!/usr/bin/env bash
# 2-, 3- and 4-byte characters cut between the reader's chunks, against uconv.
. "$(dirname "$0")/code_pages_init.sh"

# 2-, 3- and 4-byte characters at every position around the ends of the
# reader's chunks, so that reads cut them; against uconv.
for character in 'é' '€' '😀'; do
    for at in 131068 131069 131070 131071 131072 131073 262143; do
        { head -c "$at" /dev/zero | tr '\0' 'a'; printf '%s\nz\n' "$character"; } >cut.txt
        if [ "$character" = '😀' ]; then
            # No page has it: refused where it starts, or one SUB.
            rm -f cut.ebc
            expect_exit 1 stderr.out --to-ebcdic --code-page 1140 cut.txt -o cut.ebc
            want="ebcdic-convert: 'cut.txt': line 1, column $((at + 1)), byte $at: U+1F600 has no byte in code page 1140"
            [ "$(text stderr.out)" = "$want" ] || fail_ "at $at: $(text stderr.out)"
            [ -e cut.ebc ] && fail_ "at $at: OUTPUT written although refused"
            expect_exit 0 stderr.out --to-ebcdic --code-page 1140 --substitute cut.txt -o cut.ebc
            [ "$(text stderr.out)" = "ebcdic-convert: 1 EBCDIC SUB (0x3F) written: one for each character the page lacks and each ill-formed UTF-8 sequence" ] ||
                fail_ "at $at: $(text stderr.out)"
            [ "$(tail -c 4 cut.ebc | od -An -tx1 | tr -d ' \n')" = "3f25a925" ] || fail_ "at $at: no SUB"
            [ "$(stat -c %s cut.ebc)" -eq $((at + 4)) ] || fail_ "at $at: wrong length"
            continue
        fi
        uconv -t ibm-1140_P100-1997 cut.txt >expected.ebc
        convert --to-ebcdic --code-page 1140 cut.txt -o cut.ebc || fail_ "$character at $at: --to-ebcdic failed"
        cmp cut.ebc expected.ebc || fail_ "$character at $at: differs from ICU's"
        convert --to-ascii --code-page 1140 cut.ebc -o back.txt || fail_ "$character at $at: --to-ascii failed"
        cmp back.txt cut.txt || fail_ "$character at $at: round trip differs"
        # Through a pipe the reads fall elsewhere.
        cat cut.txt | convert --to-ebcdic --code-page 1140 | cmp -s - expected.ebc || fail_ "$character at $at: pipe"
    done
done
# Writes that stop inside a character, each read taking what has come.
for character in '\xc3\xa9' '\xe2\x82\xac'; do
    for cut in 1 2; do
        printf "$character" | head -c "$cut" >first.bin
        printf "$character" | tail -c +"$((cut + 1))" >rest.bin
        [ -s rest.bin ] || continue
        { printf 'a'; cat first.bin; sleep 0.3; cat rest.bin; printf 'b\n'; } |
            convert --to-ebcdic --code-page 1140 >paused.ebc || fail_ "paused at $cut: failed"
        printf "a${character}b\n" | uconv -t ibm-1140_P100-1997 | cmp -s - paused.ebc ||
            fail_ "paused at $cut of '$character': got $(hex paused.ebc)"
    done
done
pass_
