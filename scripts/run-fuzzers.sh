#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target (the build lists them in
# build/fuzz/fuzz-targets.txt) for a bounded time (FUZZ_SECONDS, default
# 30) from a copy of its seed corpus. Fails on any finding; prints the
# executions of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}

cmake --preset fuzz
cmake --build --preset fuzz

targets=$(cat build/fuzz/fuzz-targets.txt)
[ -n "$targets" ] || { echo "build/fuzz/fuzz-targets.txt lists no targets" >&2; exit 1; }
status=0
for target in $targets; do
    corpus=build/fuzz/corpus/$target
    rm -rf "$corpus" && mkdir -p "$corpus"
    cp tests/fuzz/corpus/$target/* "$corpus/"
    log=build/fuzz/$target.log
    if build/fuzz/${target}_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/$target- "$corpus" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $target: $runs executions in ${seconds} s, no findings"
    else
        echo "fuzz $target: FINDING (see $log)"
        grep -E 'ERROR|SUMMARY|fuzz:' "$log" | head -5
        status=1
    fi
done
exit "$status"
