#!/bin/sh
# Builds ebcdic.dll again from a copy of the sources in another folder and
# checks that it is byte for byte the DLL of the build under test.
set -eu
source_dir=$1
build_dir=$2
work="$build_dir/reproducible"
rm -rf "$work"
mkdir -p "$work/src"
(cd "$source_dir" && tar -cf - --exclude=./build --exclude=./.git .) | tar -xf - -C "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DEBCDIC_BUILD_TESTS=OFF >"$work/configure.log" 2>&1
cmake --build "$work/build" --target ebcdic >"$work/build.log" 2>&1
cmp "$build_dir/ebcdic.dll" "$work/build/ebcdic.dll"
echo "ebcdic.dll is identical from $source_dir and $work/src"
