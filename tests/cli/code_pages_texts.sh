#!/usr/bin/env bash
# Realistic texts both ways against uconv: Japanese with katakana, kanji and
# Latin (930, 939, 1390, 1399), Korean (933, 1364), Chinese (935, 1388,
# 937, 1371), Greek (875, 4971) and Cyrillic (1025, 1154); and with
# --swap-lf-nl, against ICU's swaplfnl.
. "$(dirname "$0")/code_pages_init.sh"

while read -r text pages; do
    cp "$fixtures/texts/$text.txt" text.txt || framework_failure_ "no $text.txt"
    for page in $pages; do
        icu=$(icu_converter "$page")
        uconv -f UTF-8 -t "$icu" --callback stop text.txt >expected.ebc || framework_failure_ "uconv: $page $text"
        convert --to-ebcdic --code-page "$page" text.txt -o page.ebc || fail_ "$page $text: --to-ebcdic failed"
        cmp page.ebc expected.ebc || fail_ "$page $text: EBCDIC differs from ICU's"
        convert --to-ascii --code-page "$page" expected.ebc -o back.txt || fail_ "$page $text: --to-ascii failed"
        cmp back.txt text.txt || fail_ "$page $text: UTF-8 differs from the text"
        uconv -f UTF-8 -t "$icu,swaplfnl" --callback stop text.txt >swapped.ebc
        convert --to-ebcdic --code-page "$page" --swap-lf-nl text.txt -o page.ebc || fail_ "$page $text: swapped"
        cmp page.ebc swapped.ebc || fail_ "$page $text: --swap-lf-nl differs from ICU's swaplfnl"
        convert --to-ascii --code-page "$page" --swap-lf-nl swapped.ebc -o back.txt || fail_ "$page: swapped back"
        cmp back.txt text.txt || fail_ "$page $text: --swap-lf-nl round trip differs"
    done
done <<'TEXTS'
ja 930 939 1390 1399
ja-halfwidth 930 939 1390 1399
ko 933 1364
zh-hans 935 1388
zh-hant 937 1371
el 875 4971
ru 1025 1154
TEXTS
# Mixed text is in SO ... SI, and every line ends in single-byte state:
# an SI before each LF (0x25).
printf '\xe6\x9d\xb1\n' >east.txt
convert --to-ebcdic --code-page 930 east.txt -o east.ebc || fail_ "930 east failed"
case $(hex east.ebc) in "0e "??" "??" 0f 25") ;; *) fail_ "no SO pair SI LF: $(hex east.ebc)" ;; esac
pass_
