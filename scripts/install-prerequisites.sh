#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu: the cross
# compiler, Wine for 32-bit programs, CMake, Ninja, GoogleTest, CLI11, GNU
# time, zip, the attr and acl tools, groff and man (to check the manual page), ICU
# (the code pages are checked against its converters; uconv writes their tables),
# Python (its codecs check them too, and it builds fixtures), script (to give
# a program a terminal), dpkg-dev and file (cpack's Debian package finds its
# dependencies with them) and RapidJSON (JSON Lines for copybook records),
# and where the archive has them clang with libFuzzer, the benchmarks'
# libraries and GnuCOBOL (the copybook layouts and storage are checked
# against it). Does nothing when everything the archive offers is there;
# updates the package lists and uses sudo (when not root) only when it will
# install something.
set -euo pipefail

required=(
    cmake ninja-build g++ g++-mingw-w64-i686
    wine wine32:i386
    libgtest-dev googletest libcli11-dev time zip unzip attr acl groff-base man-db
    libicu-dev icu-devtools python3 bsdutils dpkg-dev file rapidjson-dev
)
# Installed when the archive offers them: the fuzz runs need clang and its
# runtime (libclang-rt-dev, of the same version as the clang package), the
# benchmarks Google Benchmark and gnuplot, the copybook checks GnuCOBOL's
# compiler.
optional=(clang libclang-rt-dev libbenchmark-dev gnuplot-nox gnucobol3)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "No apt here: install ${required[*]} ${optional[*]} (or your system's equivalents) by hand." >&2
    exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# Whether the package lists know the package; on a fresh machine they may be
# empty, and then nothing is known until an update.
offered() { [ -n "$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '(none)')" ]; }
lists_present() { compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; }

missing_required=()
for package in "${required[@]}"; do
    installed "$package" || missing_required+=("$package")
done
missing_optional=()
for package in "${optional[@]}"; do
    installed "$package" || missing_optional+=("$package")
done
[ ${#missing_required[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

# Optional packages that the archive does not offer need no update: left
# out at once, as long as the lists are there to tell.
if [ ${#missing_required[@]} -eq 0 ] && lists_present; then
    offered_optional=()
    for package in "${missing_optional[@]}"; do
        offered "$package" && offered_optional+=("$package")
    done
    if [ ${#offered_optional[@]} -eq 0 ]; then
        echo "Not in the package archive, left out: ${missing_optional[*]}"
        exit 0
    fi
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get update

wanted=("${missing_required[@]}")
for package in "${missing_optional[@]}"; do
    if offered "$package"; then
        wanted+=("$package")
    else
        echo "Not in the package archive, left out: $package"
    fi
done
[ ${#wanted[@]} -eq 0 ] && exit 0
echo "Installing: ${wanted[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${wanted[@]}"
