#!/usr/bin/env bash
# Converts one file with ebcdic-convert and with its peers, side by side in
# one run, and prints seconds (best and median of several rounds), MB/s (from
# the best) and peak memory.
# usage: bench/cli-vs-peers.sh [--json FILE] [--size MiB] [--runs N] [PROGRAM]
# PROGRAM defaults to build/native/ebcdic-convert.
set -euo pipefail
cd "$(dirname "$0")/.."

json="" size_mib=256 runs=9 program=build/native/ebcdic-convert
while [ $# -gt 0 ]; do
    case "$1" in
        --json) json=$2; shift 2 ;;
        --size) size_mib=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        *) program=$1; shift ;;
    esac
done
[ -x "$program" ] || { echo "no $program: build the native preset first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/cli-vs-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT
input="$work/input.bin" output="$work/output.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$input"
sync "$input"

# name|command run as: sh -c "COMMAND" <input >output
contenders=("ebcdic-convert|$(realpath "$program") --to-ebcdic"
            "iconv|iconv -f ISO-8859-1 -t IBM500"
            "dd conv=ebcdic|dd conv=ebcdic bs=64K status=none"
            "cat|cat")

# Rounds over all contenders, so that a slow spell of the machine hits each
# of them alike. Each keeps its times (in milliseconds) and largest peak.
declare -A times memory
for _ in $(seq "$runs"); do
    for entry in "${contenders[@]}"; do
        name=${entry%%|*} command=${entry#*|}
        command -v "${command%% *}" >/dev/null || continue
        rm -f "$output"
        start=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/time.txt" sh -c "$command" <"$input" >"$output"
        end=$(date +%s%N)
        times[$name]+="$(((end - start) / 1000000)) "
        kib=$(tail -1 "$work/time.txt")
        [ "$kib" -gt "${memory[$name]:-0}" ] && memory[$name]=$kib
    done
done

# best and median of a list of milliseconds, in seconds
statistic() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk -v want="$2" '
    { t[NR] = $1 }
    END { v = (want == "best") ? t[1] : (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2)
          printf "%.3f", v / 1000 }'; }

declare -A seconds median
printf '%-16s %9s %9s %9s %10s\n' contender "best s" "median s" "MB/s" "peak MB"
for entry in "${contenders[@]}"; do
    name=${entry%%|*}
    if [ -z "${times[$name]:-}" ]; then
        printf '%-16s %s\n' "$name" "not found"
        continue
    fi
    seconds[$name]=$(statistic "${times[$name]}" best)
    median[$name]=$(statistic "${times[$name]}" median)
    awk -v n="$name" -v s="${seconds[$name]}" -v md="${median[$name]}" -v m="$size_mib" \
        -v k="${memory[$name]}" 'BEGIN {
        printf "%-16s %9.3f %9.3f %9.0f %10.1f\n", n, s, md, (s > 0 ? m * 1.048576 / s : 0), k / 1024 }'
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo
for statistic in best median; do
    declare -n of=$([ "$statistic" = best ] && echo seconds || echo median)
    ours=${of[ebcdic-convert]}
    echo "by $statistic time: ebcdic-convert is $(ratio "${of[iconv]:-0}" "$ours")x as fast as iconv," \
         "$(ratio "${of[dd conv=ebcdic]:-0}" "$ours")x as fast as dd conv=ebcdic," \
         "and takes $(ratio "$ours" "${of[cat]:-0}")x the time of cat"
    unset -n of
done

if [ -n "$json" ]; then
    {
        echo "{\"size_mib\": $size_mib, \"runs\": $runs, \"contenders\": ["
        first=1
        for entry in "${contenders[@]}"; do
            name=${entry%%|*}
            [ -n "${seconds[$name]:-}" ] || continue
            [ $first -eq 1 ] || echo ","
            first=0
            printf '  {"name": "%s", "best_seconds": %s, "median_seconds": %s, "peak_kib": %s}' \
                "$name" "${seconds[$name]}" "${median[$name]}" "${memory[$name]}"
        done
        echo
        echo "]}"
    } >"$json"
fi
