#!/usr/bin/env bash
# Runs the native benchmark, the Windows benchmark under Wine and the
# command-line comparison in one go, writes all results to
# docs/benchmarks.json, draws docs/throughput.svg (gnuplot) and prints the
# ratios that matter.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in native win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done
[ -x build/native/bench/ebcdic-bench ] || { echo "build/native/bench/ebcdic-bench missing: install libbenchmark-dev" >&2; exit 1; }
command -v gnuplot >/dev/null || { echo "gnuplot missing: install gnuplot-nox" >&2; exit 1; }

out=build/bench
mkdir -p "$out" docs

echo "native benchmark..."
# Repetitions in random order, so that a slow spell of the machine does not
# fall on one contender; the report keeps each one's best.
build/native/bench/ebcdic-bench --benchmark_min_time=0.05 --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    --benchmark_out="$out/native.json" --benchmark_out_format=json >/dev/null 2>"$out/native.err"

echo "Windows benchmark under Wine..."
cmake/wine-run.sh build/win32 build/win32/ebcdic-bench-win32.exe --json | tr -d '\r' >"$out/win32.json"

echo "command-line comparison..."
bench/cli-vs-peers.sh --json "$out/cli.json" | tee "$out/cli.txt"

blocks=$(python3 bench/report.py "$out" docs/benchmarks.json "$out/throughput" | tee /dev/stderr | tail -1)
read -r native_blocks wine_blocks <<<"${blocks#chart blocks: }"
gnuplot -e "prefix='$out/throughput'; native_blocks=$native_blocks; wine_blocks=$wine_blocks; output='docs/throughput.svg'" \
    bench/throughput.gp
echo "wrote docs/benchmarks.json and docs/throughput.svg"
