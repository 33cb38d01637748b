#!/usr/bin/env bash
# Makes the release archive twice and checks that both runs give the same
# bytes, that it holds what a user needs, and that SHA256SUMS matches.
# usage: package_test.sh BUILD_DIR VERSION WORK_DIR
set -euo pipefail
build=$1 version=$2 work=$3
archive="$build/ebcdic-$version-win32.zip"

rm -rf "$work" && mkdir -p "$work"
(cd "$build" && cpack >"$work/cpack-1.log")
cp "$archive" "$work/first.zip"
(cd "$build" && cpack >"$work/cpack-2.log")
cmp "$archive" "$work/first.zip" || { echo "two cpack runs made different archives"; exit 1; }

cd "$work" && unzip -q "$archive"
top="ebcdic-$version-win32"
for file in bin/ebcdic.dll bin/ebcdic-convert.exe include/ebcdic.h lib/ebcdic.def \
    lib/libebcdic.dll.a lib/cmake/ebcdic/ebcdicConfig.cmake README.md LICENSE CHANGELOG.md SHA256SUMS; do
    [ -f "$top/$file" ] || { echo "missing from the archive: $file"; exit 1; }
done
grep -q '^MIT License' "$top/LICENSE" || { echo "LICENSE is not the MIT licence"; exit 1; }
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || { echo "SHA256SUMS does not match"; exit 1; }
[ "$(wc -l <"$top/SHA256SUMS")" -eq "$(find "$top" -type f ! -name SHA256SUMS | wc -l)" ] ||
    { echo "SHA256SUMS does not list every file"; exit 1; }
cmp "$top/bin/ebcdic.dll" "$build/ebcdic.dll" || { echo "the archive's DLL is not the built one"; exit 1; }
echo "$archive: reproducible, complete, checksums match"
