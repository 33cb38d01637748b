#!/usr/bin/env bash
# Converts one file with ebcdic-convert and with its peers, side by side in
# one run, and prints seconds (best of several runs), MB/s and peak memory.
# usage: bench/cli-vs-peers.sh [--json FILE] [--size MiB] [--runs N] [PROGRAM]
# PROGRAM defaults to build/native/ebcdic-convert.
set -euo pipefail
cd "$(dirname "$0")/.."

json="" size_mib=256 runs=7 program=build/native/ebcdic-convert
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
# of them alike; each keeps its best time and its largest peak.
declare -A seconds memory
for _ in $(seq "$runs"); do
    for entry in "${contenders[@]}"; do
        name=${entry%%|*} command=${entry#*|}
        command -v "${command%% *}" >/dev/null || continue
        rm -f "$output"
        /usr/bin/time -f '%e %M' -o "$work/time.txt" sh -c "$command" <"$input" >"$output"
        read -r elapsed kib <"$work/time.txt"
        seconds[$name]=$(awk -v a="$elapsed" -v b="${seconds[$name]:-$elapsed}" 'BEGIN { print (a < b) ? a : b }')
        [ "$kib" -gt "${memory[$name]:-0}" ] && memory[$name]=$kib
    done
done

printf '%-16s %9s %9s %12s\n' contender seconds MB/s "peak MB"
for entry in "${contenders[@]}"; do
    name=${entry%%|*}
    if [ -z "${seconds[$name]:-}" ]; then
        printf '%-16s %s\n' "$name" "not found"
        continue
    fi
    awk -v n="$name" -v s="${seconds[$name]}" -v m="$size_mib" -v k="${memory[$name]}" 'BEGIN {
        printf "%-16s %9.3f %9.0f %12.1f\n", n, s, (s > 0 ? m * 1.048576 / s : 0), k / 1024 }'
done

ours=${seconds[ebcdic-convert]}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo
echo "ebcdic-convert: $(ratio "${seconds[iconv]:-0}" "$ours")x as fast as iconv," \
     "$(ratio "${seconds[dd conv=ebcdic]:-0}" "$ours")x as fast as dd conv=ebcdic," \
     "$(ratio "$ours" "${seconds[cat]:-0}")x the time of cat"

if [ -n "$json" ]; then
    {
        echo "{\"size_mib\": $size_mib, \"runs\": $runs, \"contenders\": ["
        first=1
        for entry in "${contenders[@]}"; do
            name=${entry%%|*}
            [ -n "${seconds[$name]:-}" ] || continue
            [ $first -eq 1 ] || echo ","
            first=0
            printf '  {"name": "%s", "seconds": %s, "peak_kib": %s}' "$name" "${seconds[$name]}" "${memory[$name]}"
        done
        echo
        echo "]}"
    } >"$json"
fi
