#!/usr/bin/env bash
# Installs the win32 build, then builds a C89 program against the install
# tree by hand and a C++ program through find_package(ebcdic), and runs both
# under Wine beside the installed ebcdic.dll and the stand-in cdlli15.dll.
# (ebcdic_DIR points find_package at the tree: the cross toolchain keeps
# package searches inside the MinGW root.) RUNNER runs a Windows program.
# usage: consumers_test.sh BUILD_DIR WORK_DIR C_COMPILER TOOLCHAIN_FILE RUNNER...
set -euo pipefail
build=$1 work=$2 cc=$3 toolchain=$4
shift 4
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/run"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
cp "$work/prefix/bin/ebcdic.dll" "$build/cdlli15.dll" "$work/run/"

"$cc" -std=c89 -pedantic-errors -Wall -Wextra -Werror -I "$work/prefix/include" \
    "$here/c89_consumer.c" "$work/prefix/lib/libebcdic.dll.a" "$build/libcdlli15-host.a" \
    -o "$work/run/c89_consumer.exe"

cmake -S "$here/cmake-project" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -Debcdic_DIR="$work/prefix/lib/cmake/ebcdic" \
    -DHOST_IMPORT_LIB="$build/libcdlli15-host.a" >"$work/configure.log"
cmake --build "$work/cmake-build" >"$work/build.log"
cp "$work/cmake-build/cpp_consumer.exe" "$work/run/"

cd "$work/run"
"${runner[@]}" c89_consumer.exe
"${runner[@]}" cpp_consumer.exe
