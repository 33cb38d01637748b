#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu: the cross
# compiler, Wine for 32-bit programs, CMake, Ninja, GoogleTest, GNU time, zip,
# and where the archive has them clang with libFuzzer and the benchmarks'
# libraries. Does nothing when everything is there.
set -euo pipefail

required=(
    cmake ninja-build g++ g++-mingw-w64-i686
    wine wine32:i386
    libgtest-dev googletest time zip unzip
)
# Installed when the archive offers them: the fuzz runs need clang and its
# runtime, the benchmarks Google Benchmark, ICU and gnuplot.
optional=(clang libclang-rt-14-dev libbenchmark-dev libicu-dev gnuplot-nox)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "No apt here: install ${required[*]} ${optional[*]} (or your system's equivalents) by hand." >&2
    exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for package in "${required[@]}" "${optional[@]}"; do
    installed "$package" || missing+=("$package")
done
need_i386=no
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=yes
[ ${#missing[@]} -eq 0 ] && [ "$need_i386" = no ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
[ "$need_i386" = yes ] && "${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get update

wanted=()
for package in "${missing[@]}"; do
    if printf '%s\n' "${optional[@]}" | grep -qx "$package" &&
        ! apt-cache show "$package" >/dev/null 2>&1; then
        echo "Not in the package archive, left out: $package"
        continue
    fi
    wanted+=("$package")
done
[ ${#wanted[@]} -eq 0 ] && exit 0
echo "Installing: ${wanted[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${wanted[@]}"
