#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the native,
# sanitize and win32 presets (win32 under Wine), and runs each fuzz target
# for a bounded time when clang is there. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-prerequisites.sh

presets=(native sanitize win32)
for preset in "${presets[@]}"; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done

status=0
for preset in "${presets[@]}"; do
    ctest --preset "$preset" || status=1
done

if command -v clang++ >/dev/null 2>&1; then
    scripts/run-fuzzers.sh || status=1
else
    echo "clang++ not found: fuzz runs left out"
fi
exit "$status"
