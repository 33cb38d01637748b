#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the native,
# sanitize and win32 presets (win32 under Wine), and runs each fuzz target
# for a bounded time where clang links a libFuzzer program. Exits non-zero
# on any failure.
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

# Whether clang++ links a fuzz target as the fuzz preset does: clang and its
# libFuzzer runtime come in separate packages. Shows the linker's first
# complaints when it does not.
fuzzer_links() {
    local probe linked
    probe=$(mktemp -d) || return 1
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
        'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/link.log" 2>&1
    linked=$?
    [ "$linked" -eq 0 ] || head -5 "$probe/link.log" | sed 's/^/    /'
    rm -rf "$probe"
    return "$linked"
}
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: fuzz runs left out"
elif ! fuzzer_links; then
    echo "clang++ does not link a libFuzzer program (libclang-rt-*-dev missing?): fuzz runs left out"
else
    scripts/run-fuzzers.sh || status=1
fi
exit "$status"
