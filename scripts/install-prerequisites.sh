#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu: the cross
# compiler, Wine for 32-bit programs, CMake, Ninja, GoogleTest and GNU time. Does
# nothing when everything is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ g++-mingw-w64-i686
    wine wine32:i386
    libgtest-dev googletest time
)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "No apt here: install ${packages[*]} (or your system's equivalents) by hand." >&2
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
need_i386=no
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=yes
[ ${#missing[@]} -eq 0 ] && [ "$need_i386" = no ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
[ "$need_i386" = yes ] && "${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
