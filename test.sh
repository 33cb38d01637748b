#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the native and
# the win32 presets (the latter under Wine). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-prerequisites.sh

for preset in native win32; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done

status=0
for preset in native win32; do
    ctest --preset "$preset" || status=1
done
exit "$status"
