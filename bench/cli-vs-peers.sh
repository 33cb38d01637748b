#!/usr/bin/env bash
# Converts files with ebcdic-convert and with its peers, side by side in one
# run, and prints seconds (best and median of several rounds), MB/s (from
# the best) and peak memory. Tables: bytes (a file of random bytes,
# with iconv, dd conv=ebcdic and cat), records (80-byte records, the same
# lines as text and as variable and blocked records, with dd's unblock and
# block, and the byte mode on the same bytes), and code pages (mostly-ASCII
# text with some accented letters, as UTF-8 and Latin-1 and in code page
# 037, with iconv and ICU's uconv, and the byte mode on the same bytes; the
# same text with Greek letters in 875 and Cyrillic ones in 1025, whose
# letters go through the pages' own tables rather than Latin-1's).
# A table of mixed pages takes Japanese text, mostly kanji, as UTF-8 and in
# code page 930 with SO/SI, against iconv and uconv.
# A table of print and spanned records takes the same lines as spanned records
# (VBS), and lines of 100 000 bytes, against blocked records and the byte
# mode, and 133-byte print records (FBA) and variable ones (VBA) with and
# without --asa; --baseline runs the blocked rows, the 037 UTF-8 rows and
# the copybook rows with an earlier build too.
# A sixth, copybook, takes 170-byte records through their COBOL copybook
# to CSV and JSON Lines and back, against the byte mode on the same records.
# The cost of --asa is also given as the median of each round's ratio,
# which a noisy machine sways less than the best or the median time.
# usage: bench/cli-vs-peers.sh [--json FILE] [--size MiB] [--runs N]
#                              [--only bytes|records|code-pages|mixed|print|copybook] [--baseline PROGRAM]
#                              [PROGRAM]
# PROGRAM defaults to build/native/ebcdic-convert.
set -euo pipefail
cd "$(dirname "$0")/.."

json="" size_mib=256 runs=9 only="" program=build/native/ebcdic-convert baseline=""
while [ $# -gt 0 ]; do
    case "$1" in
        --json) json=$2; shift 2 ;;
        --size) size_mib=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --baseline) baseline=$(realpath "$2"); shift 2 ;;
        *) program=$1; shift ;;
    esac
done
[ -x "$program" ] || { echo "no $program: build the native preset first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
program=$(realpath "$program")

work=$(mktemp -d /tmp/cli-vs-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT
output="$work/output.bin"

# best and median of a list of milliseconds, in seconds
statistic() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk -v want="$2" '
    { t[NR] = $1 }
    END { v = (want == "best") ? t[1] : (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2)
          printf "%.3f", v / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# against_peers PAGE: UTF-8 to PAGE and back against iconv and uconv, from
# the times in `of` (best or median, as the caller names it).
against_peers() {
    echo "UTF-8 to $1 is $(ratio "${of[iconv UTF-8 to IBM$1]:-0}" "${of[UTF-8 to $1]}")x" \
         "as fast as iconv, $(ratio "${of[uconv UTF-8 to $1]:-0}" "${of[UTF-8 to $1]}")x as fast as uconv;" \
         "$1 to UTF-8 $(ratio "${of[iconv IBM$1 to UTF-8]:-0}" "${of[$1 to UTF-8]}")x as fast as iconv," \
         "$(ratio "${of[uconv $1 to UTF-8]:-0}" "${of[$1 to UTF-8]}")x as fast as uconv"
}
# The median over the rounds of NAME_A's time over NAME_B's in the same
# round: a slow spell of the machine that hits one round cancels out.
round_ratio() { awk -v a="${rounds[$1]}" -v b="${rounds[$2]}" 'BEGIN {
    n = split(a, ta, " "); split(b, tb, " ")
    for (i = 1; i <= n; i++) r[i] = (tb[i] > 0 ? ta[i] / tb[i] : 0)
    for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    printf "%.2f", (n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2) }'; }

# run_table ENTRY...: each entry is name|input file|command, run as
# sh -c "COMMAND" <input >output. Rounds over all entries, so that a slow
# spell of the machine hits each of them alike; then prints the table and
# leaves best, median (seconds), each round's milliseconds and memory (peak
# KiB) by name, and the entries that ran in `ran`.
declare -A best median rounds memory
ran=()
run_table() {
    local -A times=() peak=()
    local entry name input command start end kib
    for _ in $(seq "$runs"); do
        for entry in "$@"; do
            IFS='|' read -r name input command <<<"$entry"
            command -v "${command%% *}" >/dev/null || continue
            rm -f "$output"
            start=$(date +%s%N)
            /usr/bin/time -f '%M' -o "$work/time.txt" sh -c "$command" <"$input" >"$output"
            end=$(date +%s%N)
            times[$name]+="$(((end - start) / 1000000)) "
            kib=$(tail -1 "$work/time.txt")
            [ "$kib" -gt "${peak[$name]:-0}" ] && peak[$name]=$kib
        done
    done
    printf '%-26s %9s %9s %9s %9s %10s\n' contender "input MB" "best s" "median s" "MB/s" "peak MB"
    for entry in "$@"; do
        IFS='|' read -r name input command <<<"$entry"
        if [ -z "${times[$name]:-}" ]; then
            printf '%-26s %s\n' "$name" "not found"
            continue
        fi
        ran+=("$entry")
        best[$name]=$(statistic "${times[$name]}" best)
        median[$name]=$(statistic "${times[$name]}" median)
        rounds[$name]=${times[$name]}
        memory[$name]=${peak[$name]}
        awk -v n="$name" -v b="$(stat -c %s "$input")" -v s="${best[$name]}" -v md="${median[$name]}" \
            -v k="${peak[$name]}" 'BEGIN {
            printf "%-26s %9.1f %9.3f %9.3f %9.0f %10.1f\n", n, b / 1e6, s, md, (s > 0 ? b / 1e6 / s : 0), k / 1024 }'
    done
}

# JSON objects for the entries in `ran`, one a line.
json_entries() {
    local entry name input command first=1
    for entry in "${ran[@]}"; do
        IFS='|' read -r name input command <<<"$entry"
        [ $first -eq 1 ] || echo ","
        first=0
        printf '  {"name": "%s", "input": "%s", "input_bytes": %s, "best_seconds": %s, "median_seconds": %s, "peak_kib": %s}' \
            "$name" "$(basename "$input")" "$(stat -c %s "$input")" "${best[$name]}" "${median[$name]}" \
            "${memory[$name]}"
    done
    echo
}

bytes_json="" records_json="" code_pages_json="" mixed_json="" print_json="" copybook_json=""
if [ -z "$only" ] || [ "$only" = bytes ]; then
    input="$work/input.bin"
    head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$input"
    sync "$input"
    echo "bytes: $size_mib MiB of random bytes"
    run_table "ebcdic-convert|$input|$program --to-ebcdic" \
              "iconv|$input|iconv -f ISO-8859-1 -t IBM500" \
              "dd conv=ebcdic|$input|dd conv=ebcdic bs=64K status=none" \
              "cat|$input|cat"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        ours=${of[ebcdic-convert]}
        echo "by $statistic time: ebcdic-convert is $(ratio "${of[iconv]:-0}" "$ours")x as fast as iconv," \
             "$(ratio "${of[dd conv=ebcdic]:-0}" "$ours")x as fast as dd conv=ebcdic," \
             "and takes $(ratio "$ours" "${of[cat]:-0}")x the time of cat"
        unset -n of
    done
    bytes_json=$(json_entries)
    ran=()
    rm -f "$input"
fi

# Card-image text: lines of 0 to 80 printable bytes, none ending in a
# space, 1/80 of them repeated 80 times; as 80-byte records nearly
# $size_mib MiB. Sets count to the number of lines / 80.
card_lines() {
    count=$((size_mib * 1024 * 1024 / 80 / 80))
    awk -v count="$count" 'BEGIN { srand(80)
        for (i = 0; i < count; i++) {
            n = int(rand() * 81); s = ""
            for (j = 0; j < n; j++) { c = 32 + int(rand() * 95); if (j == n - 1 && c == 32) c = 46; s = s sprintf("%c", c) }
            print s } }' >"$work/pattern.txt"
    for _ in $(seq 80); do cat "$work/pattern.txt"; done >"$1"
}

if [ -z "$only" ] || [ "$only" = records ]; then
    # The card-image lines as 80-byte records (dd pads, the byte mode
    # translates), and as variable and blocked records.
    lines="$work/lines.txt" fixed="$work/fixed80.ebc" variable="$work/variable.ebc" blocked="$work/blocked.ebc"
    card_lines "$lines"
    dd conv=block cbs=80 status=none <"$lines" | "$program" --to-ebcdic >"$fixed"
    "$program" --to-ebcdic --records variable "$lines" -o "$variable"
    "$program" --to-ebcdic --records blocked "$lines" -o "$blocked"
    sync "$lines" "$fixed" "$variable" "$blocked"
    echo
    echo "records: $((count * 80)) lines; $(stat -c %s "$fixed") bytes as 80-byte records"
    run_table "fixed:80 to lines|$fixed|$program --to-ascii --records fixed:80" \
              "dd conv=ascii,unblock|$fixed|dd conv=ascii,unblock cbs=80 bs=64K status=none" \
              "bytes to ASCII, fixed:80|$fixed|$program --to-ascii" \
              "lines to fixed:80|$lines|$program --to-ebcdic --records fixed:80" \
              "dd conv=ebcdic,block|$lines|dd conv=ebcdic,block cbs=80 bs=64K status=none" \
              "lines to variable|$lines|$program --to-ebcdic --records variable" \
              "lines to blocked|$lines|$program --to-ebcdic --records blocked" \
              "bytes to EBCDIC, lines|$lines|$program --to-ebcdic" \
              "variable to lines|$variable|$program --to-ascii --records variable" \
              "bytes to ASCII, variable|$variable|$program --to-ascii" \
              "blocked to lines|$blocked|$program --to-ascii --records blocked" \
              "bytes to ASCII, blocked|$blocked|$program --to-ascii"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        echo "by $statistic time: fixed:80 to lines is $(ratio "${of[dd conv=ascii,unblock]:-0}" "${of[fixed:80 to lines]}")x" \
             "as fast as dd conv=ascii,unblock, lines to fixed:80" \
             "$(ratio "${of[dd conv=ebcdic,block]:-0}" "${of[lines to fixed:80]}")x as fast as dd conv=ebcdic,block;"
        echo "  throughput against the byte mode on the same bytes:" \
             "fixed:80 to lines $(ratio "${of[bytes to ASCII, fixed:80]}" "${of[fixed:80 to lines]}")," \
             "variable to lines $(ratio "${of[bytes to ASCII, variable]}" "${of[variable to lines]}")," \
             "blocked to lines $(ratio "${of[bytes to ASCII, blocked]}" "${of[blocked to lines]}")," \
             "lines to fixed:80 $(ratio "${of[bytes to EBCDIC, lines]}" "${of[lines to fixed:80]}")," \
             "to variable $(ratio "${of[bytes to EBCDIC, lines]}" "${of[lines to variable]}")," \
             "to blocked $(ratio "${of[bytes to EBCDIC, lines]}" "${of[lines to blocked]}")"
        unset -n of
    done
    records_json=$(json_entries)
    ran=()
    rm -f "$lines" "$fixed" "$variable" "$blocked"
fi

if [ -z "$only" ] || [ "$only" = code-pages ]; then
    # Lines of 20 to 80 letters and spaces, one character in 50 an accented
    # Latin-1 letter (two bytes in UTF-8), up to $size_mib MiB; the same text
    # in Latin-1 and in code page 037; and the same with Greek and Cyrillic
    # letters in 875 and 1025.
    utf8="$work/text.utf8" latin1="$work/text.latin1" cp037="$work/text.037"
    greek="$work/greek.utf8" cp875="$work/text.875" cyrillic="$work/cyrillic.utf8" cp1025="$work/text.1025"
    letter_text() { awk -v most="$((size_mib * 1024 * 1024))" -v letters="$1" 'BEGIN { srand(37); split(letters, accented, " ")
        for (bytes = 0;;) {
            n = 20 + int(rand() * 61); s = ""; size = n + 1
            for (j = 0; j < n; j++) { r = rand()
                if (r < 0.02) { s = s accented[1 + int(rand() * 8)]; size++ }
                else if (r < 0.17) s = s " "
                else s = s sprintf("%c", 97 + int(rand() * 26)) }
            if (bytes + size > most) break
            bytes += size
            print s } }'; }
    letter_text "é ü ñ ß à ç ö å" >"$utf8"
    letter_text "α β γ δ ε ζ η θ" >"$greek"
    letter_text "а б в г д е ж з" >"$cyrillic"
    "$program" --to-ebcdic --code-page 037 "$utf8" -o "$cp037"
    "$program" --to-ascii --code-page 037 --encoding latin-1 "$cp037" -o "$latin1"
    "$program" --to-ebcdic --code-page 875 "$greek" -o "$cp875"
    "$program" --to-ebcdic --code-page 1025 "$cyrillic" -o "$cp1025"
    sync "$utf8" "$latin1" "$cp037" "$greek" "$cp875" "$cyrillic" "$cp1025"
    echo
    echo "code pages: $(stat -c %s "$utf8") bytes of UTF-8 text, $(stat -c %s "$cp037") in code page 037"
    entries=()
    if [ -n "$baseline" ]; then
        entries+=("UTF-8 to 037, baseline|$utf8|$baseline --to-ebcdic --code-page 037"
                  "037 to UTF-8, baseline|$cp037|$baseline --to-ascii --code-page 037")
    fi
    run_table "${entries[@]}" "UTF-8 to 037|$utf8|$program --to-ebcdic --code-page 037" \
              "iconv UTF-8 to IBM037|$utf8|iconv -f UTF-8 -t IBM037" \
              "uconv UTF-8 to 037|$utf8|uconv -f UTF-8 -t ibm-37_P100-1995" \
              "bytes to EBCDIC, UTF-8|$utf8|$program --to-ebcdic" \
              "037 to UTF-8|$cp037|$program --to-ascii --code-page 037" \
              "iconv IBM037 to UTF-8|$cp037|iconv -f IBM037 -t UTF-8" \
              "uconv 037 to UTF-8|$cp037|uconv -f ibm-37_P100-1995 -t UTF-8" \
              "bytes to ASCII, 037|$cp037|$program --to-ascii" \
              "Latin-1 to 037|$latin1|$program --to-ebcdic --code-page 037 --encoding latin-1" \
              "bytes to EBCDIC, Latin-1|$latin1|$program --to-ebcdic" \
              "037 to Latin-1|$cp037|$program --to-ascii --code-page 037 --encoding latin-1" \
              "UTF-8 to 875|$greek|$program --to-ebcdic --code-page 875" \
              "iconv UTF-8 to IBM875|$greek|iconv -f UTF-8 -t IBM875" \
              "uconv UTF-8 to 875|$greek|uconv -f UTF-8 -t ibm-875_P100-1995" \
              "875 to UTF-8|$cp875|$program --to-ascii --code-page 875" \
              "iconv IBM875 to UTF-8|$cp875|iconv -f IBM875 -t UTF-8" \
              "uconv 875 to UTF-8|$cp875|uconv -f ibm-875_P100-1995 -t UTF-8" \
              "UTF-8 to 1025|$cyrillic|$program --to-ebcdic --code-page 1025" \
              "1025 to UTF-8|$cp1025|$program --to-ascii --code-page 1025"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        echo "by $statistic time: $(against_peers 037);"
        echo "  throughput against the byte mode on the same bytes:" \
             "UTF-8 to 037 $(ratio "${of[bytes to EBCDIC, UTF-8]}" "${of[UTF-8 to 037]}")," \
             "037 to UTF-8 $(ratio "${of[bytes to ASCII, 037]}" "${of[037 to UTF-8]}")," \
             "Latin-1 to 037 $(ratio "${of[bytes to EBCDIC, Latin-1]}" "${of[Latin-1 to 037]}")," \
             "037 to Latin-1 $(ratio "${of[bytes to ASCII, 037]}" "${of[037 to Latin-1]}")"
        [ -n "$baseline" ] && echo "  against the baseline: UTF-8 to 037 $(ratio "${of[UTF-8 to 037, baseline]}" "${of[UTF-8 to 037]}")," \
             "037 to UTF-8 $(ratio "${of[037 to UTF-8, baseline]}" "${of[037 to UTF-8]}")"
        echo "  against 037 on the same shape of text: UTF-8 to 875 $(ratio "${of[UTF-8 to 037]}" "${of[UTF-8 to 875]}")," \
             "875 to UTF-8 $(ratio "${of[037 to UTF-8]}" "${of[875 to UTF-8]}")," \
             "UTF-8 to 1025 $(ratio "${of[UTF-8 to 037]}" "${of[UTF-8 to 1025]}")," \
             "1025 to UTF-8 $(ratio "${of[037 to UTF-8]}" "${of[1025 to UTF-8]}")"
        unset -n of
    done
    code_pages_json=$(json_entries)
    ran=()
fi

if [ -z "$only" ] || [ "$only" = mixed ]; then
    # Lines of 20 to 60 characters, 80 in 100 kanji, 12 kana and 8 Latin
    # letters, digits or spaces, all of code page 930 (ICU's characters for
    # its pairs), up to $size_mib MiB; the same text in 930, with SO/SI.
    japanese="$work/japanese.utf8" cp930="$work/japanese.930"
    python3 - "$((size_mib * 1024 * 1024))" "$japanese" <<'PYTHON'
import random, subprocess, sys
pairs = b"".join(bytes([0x0E, l, t, 0x0F, 0x25]) for l in range(0x41, 0xFF) for t in range(0x41, 0xFF))
chars = subprocess.run(["uconv", "-f", "ibm-930_P120-1999", "-t", "UTF-8", "--callback", "skip"],
                       input=pairs, capture_output=True, check=True).stdout.decode().split("\n")
kanji = [c for c in chars if len(c) == 1 and 0x4E00 <= ord(c) <= 0x9FFF]
kana = [c for c in chars if len(c) == 1 and 0x3041 <= ord(c) <= 0x30FE]
latin = list("abcdefghijklmnopqrstuvwxyz0123456789     ")
most, size = int(sys.argv[1]), 0
random.seed(930)
with open(sys.argv[2], "wb") as out:
    while True:
        lines = []
        for _ in range(1000):
            kinds = random.choices((kanji, kana, latin), weights=(80, 12, 8), k=random.randint(20, 60))
            lines.append("".join(random.choice(kind) for kind in kinds))
        block = ("\n".join(lines) + "\n").encode()
        if size + len(block) > most:
            break
        out.write(block)
        size += len(block)
PYTHON
    "$program" --to-ebcdic --code-page 930 "$japanese" -o "$cp930"
    sync "$japanese" "$cp930"
    echo
    echo "mixed pages: $(stat -c %s "$japanese") bytes of Japanese UTF-8 text, $(stat -c %s "$cp930") in code page 930"
    run_table "UTF-8 to 930|$japanese|$program --to-ebcdic --code-page 930" \
              "iconv UTF-8 to IBM930|$japanese|iconv -f UTF-8 -t IBM930" \
              "uconv UTF-8 to 930|$japanese|uconv -f UTF-8 -t ibm-930_P120-1999" \
              "930 to UTF-8|$cp930|$program --to-ascii --code-page 930" \
              "iconv IBM930 to UTF-8|$cp930|iconv -f IBM930 -t UTF-8" \
              "uconv 930 to UTF-8|$cp930|uconv -f ibm-930_P120-1999 -t UTF-8"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        echo "by $statistic time: $(against_peers 930)"
        unset -n of
    done
    mixed_json=$(json_entries)
    ran=()
fi

if [ -z "$only" ] || [ "$only" = print ]; then
    # The card-image lines again, and lines of 100 000 bytes, as spanned and
    # blocked records; a report of the lines behind ASA controls (mostly
    # single space, a double and a triple space, a new page every 60), as
    # 133-byte and variable records. Lines to records read the report's text
    # with and without --asa, so that both rows convert the same bytes.
    lines="$work/print-lines.txt" long="$work/long.txt"
    card_lines "$lines"
    awk 'BEGIN { srand(7); s = ""; for (j = 0; j < 100000; j++) s = s sprintf("%c", 33 + int(rand() * 94))
        for (i = 0; i < 100; i++) print s }' >"$work/long-pattern.txt"
    for _ in $(seq $((size_mib / 10 + 1))); do cat "$work/long-pattern.txt"; done >"$long"
    "$program" --to-ebcdic --records spanned "$lines" -o "$work/spanned.ebc"
    "$program" --to-ebcdic --records blocked "$lines" -o "$work/blocked.ebc"
    "$program" --to-ebcdic --records spanned "$long" -o "$work/long.vbs"
    awk '{ c = (NR % 60 == 1) ? "1" : (NR % 17 == 0) ? "0" : (NR % 29 == 0) ? "-" : " "; print c substr($0, 1, 132) }' \
        "$lines" >"$work/controlled.txt"
    "$program" --to-ebcdic --records fixed:133 "$work/controlled.txt" -o "$work/report.fba"
    "$program" --to-ebcdic --records variable "$work/controlled.txt" -o "$work/report.vba"
    "$program" --to-ascii --records fixed:133 --asa "$work/report.fba" -o "$work/report.txt"
    sync "$lines" "$long" "$work"/*.ebc "$work"/*.fba "$work"/*.vba "$work/report.txt"
    echo
    echo "print and spanned: $((count * 80)) lines; $(stat -c %s "$long") bytes in lines of 100000"
    entries=(
        "spanned to lines|$work/spanned.ebc|$program --to-ascii --records spanned"
        "blocked to lines|$work/blocked.ebc|$program --to-ascii --records blocked"
        "bytes to ASCII, spanned|$work/spanned.ebc|$program --to-ascii"
        "lines to spanned|$lines|$program --to-ebcdic --records spanned"
        "lines to blocked|$lines|$program --to-ebcdic --records blocked"
        "bytes to EBCDIC, lines|$lines|$program --to-ebcdic"
        "long spanned to lines|$work/long.vbs|$program --to-ascii --records spanned"
        "bytes to ASCII, long|$work/long.vbs|$program --to-ascii"
        "long lines to spanned|$long|$program --to-ebcdic --records spanned"
        "bytes to EBCDIC, long|$long|$program --to-ebcdic"
        "fixed:133 to lines|$work/report.fba|$program --to-ascii --records fixed:133"
        "fixed:133 --asa to lines|$work/report.fba|$program --to-ascii --records fixed:133 --asa"
        "variable to lines|$work/report.vba|$program --to-ascii --records variable"
        "variable --asa to lines|$work/report.vba|$program --to-ascii --records variable --asa"
        "lines to fixed:133|$work/report.txt|$program --to-ebcdic --records fixed:133"
        "lines to fixed:133 --asa|$work/report.txt|$program --to-ebcdic --records fixed:133 --asa"
        "lines to variable|$work/report.txt|$program --to-ebcdic --records variable"
        "lines to variable --asa|$work/report.txt|$program --to-ebcdic --records variable --asa"
    )
    if [ -n "$baseline" ]; then
        entries+=("blocked to lines, baseline|$work/blocked.ebc|$baseline --to-ascii --records blocked"
                  "lines to blocked, baseline|$lines|$baseline --to-ebcdic --records blocked")
    fi
    run_table "${entries[@]}"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        echo "by $statistic time: against the byte mode on the same bytes:" \
             "spanned to lines $(ratio "${of[bytes to ASCII, spanned]}" "${of[spanned to lines]}")," \
             "lines to spanned $(ratio "${of[bytes to EBCDIC, lines]}" "${of[lines to spanned]}")," \
             "long spanned to lines $(ratio "${of[bytes to ASCII, long]}" "${of[long spanned to lines]}")," \
             "long lines to spanned $(ratio "${of[bytes to EBCDIC, long]}" "${of[long lines to spanned]}");"
        echo "  against blocked: spanned to lines $(ratio "${of[blocked to lines]}" "${of[spanned to lines]}")," \
             "lines to spanned $(ratio "${of[lines to blocked]}" "${of[lines to spanned]}")" \
             "${baseline:+(baseline: $(ratio "${of[blocked to lines, baseline]}" "${of[spanned to lines]}"), $(ratio "${of[lines to blocked, baseline]}" "${of[lines to spanned]}"))};"
        echo "  time with --asa over without: fixed:133 to lines $(ratio "${of[fixed:133 --asa to lines]}" "${of[fixed:133 to lines]}")," \
             "variable to lines $(ratio "${of[variable --asa to lines]}" "${of[variable to lines]}")," \
             "lines to fixed:133 $(ratio "${of[lines to fixed:133 --asa]}" "${of[lines to fixed:133]}")," \
             "lines to variable $(ratio "${of[lines to variable --asa]}" "${of[lines to variable]}")"
        unset -n of
    done
    echo "by the median of each round's ratio: time with --asa over without:" \
         "fixed:133 to lines $(round_ratio "fixed:133 --asa to lines" "fixed:133 to lines")," \
         "variable to lines $(round_ratio "variable --asa to lines" "variable to lines")," \
         "lines to fixed:133 $(round_ratio "lines to fixed:133 --asa" "lines to fixed:133")," \
         "lines to variable $(round_ratio "lines to variable --asa" "lines to variable")"
    print_json=$(json_entries)
fi

if [ -z "$only" ] || [ "$only" = copybook ]; then
    # Records of 170 bytes through their copybook (text, zoned, packed and
    # binary items), one million for 256 MiB and as many in proportion,
    # to CSV and JSON Lines and back, against the byte mode on the same
    # records.
    book="$work/sales.cpy" sales="$work/sales.bin"
    python3 bench/copybook_sales.py "$book" "$sales" "$((size_mib * 1000000 / 256))"
    "$program" --to-ascii --copybook "$book" --format csv "$sales" -o "$work/sales.csv"
    "$program" --to-ascii --copybook "$book" --format jsonl "$sales" -o "$work/sales.jsonl"
    sync "$sales" "$work/sales.csv" "$work/sales.jsonl"
    echo
    echo "copybook: $(($(stat -c %s "$sales") / 170)) records of 170 bytes"
    entries=()
    if [ -n "$baseline" ]; then
        entries+=("records to CSV, baseline|$sales|$baseline --to-ascii --copybook $book --format csv"
                  "records to JSON Lines, baseline|$sales|$baseline --to-ascii --copybook $book --format jsonl"
                  "CSV to records, baseline|$work/sales.csv|$baseline --to-ebcdic --copybook $book --format csv"
                  "JSON Lines to records, baseline|$work/sales.jsonl|$baseline --to-ebcdic --copybook $book --format jsonl")
    fi
    run_table "${entries[@]}" "bytes to ASCII, records|$sales|$program --to-ascii" \
              "records to CSV|$sales|$program --to-ascii --copybook $book --format csv" \
              "records to JSON Lines|$sales|$program --to-ascii --copybook $book --format jsonl" \
              "CSV to records|$work/sales.csv|$program --to-ebcdic --copybook $book --format csv" \
              "JSON Lines to records|$work/sales.jsonl|$program --to-ebcdic --copybook $book --format jsonl"
    echo
    for statistic in best median; do
        declare -n of=$statistic
        echo "by $statistic time: throughput against the byte mode on the same records:" \
             "records to CSV $(ratio "${of[bytes to ASCII, records]}" "${of[records to CSV]}")," \
             "to JSON Lines $(ratio "${of[bytes to ASCII, records]}" "${of[records to JSON Lines]}")," \
             "CSV to records $(ratio "${of[bytes to ASCII, records]}" "${of[CSV to records]}")," \
             "JSON Lines to records $(ratio "${of[bytes to ASCII, records]}" "${of[JSON Lines to records]}")"
        [ -n "$baseline" ] && echo "  against the baseline:" \
             "records to CSV $(ratio "${of[records to CSV, baseline]}" "${of[records to CSV]}")," \
             "to JSON Lines $(ratio "${of[records to JSON Lines, baseline]}" "${of[records to JSON Lines]}")," \
             "CSV to records $(ratio "${of[CSV to records, baseline]}" "${of[CSV to records]}")," \
             "JSON Lines to records $(ratio "${of[JSON Lines to records, baseline]}" "${of[JSON Lines to records]}")"
        unset -n of
    done
    copybook_json=$(json_entries)
    ran=()
fi

if [ -n "$json" ]; then
    {
        echo "{\"size_mib\": $size_mib, \"runs\": $runs, \"contenders\": ["
        [ -n "$bytes_json" ] && echo "$bytes_json"
        echo "], \"records\": ["
        [ -n "$records_json" ] && echo "$records_json"
        echo "], \"code_pages\": ["
        [ -n "$code_pages_json" ] && echo "$code_pages_json"
        echo "], \"mixed\": ["
        [ -n "$mixed_json" ] && echo "$mixed_json"
        echo "], \"print\": ["
        [ -n "$print_json" ] && echo "$print_json"
        echo "], \"copybook\": ["
        [ -n "$copybook_json" ] && echo "$copybook_json"
        echo "]}"
    } >"$json"
fi
