#!/usr/bin/env bash
# Makes the Debian package twice and checks it as apt and dpkg would take
# it, without installing it: the same bytes from both runs, the file name,
# the control fields, dependencies as dpkg-shlibdeps finds them, the files
# with their owners and modes, the checksums, a manual page compressed as
# Debian policy asks, what apt would do to install it, and the program and
# its page unpacked into a folder of their own. Exits 77 without the
# Debian tools.
# usage: debian_package_test.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
set -euo pipefail
build=$1 source=$2 version=$3 work=$4
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in dpkg dpkg-deb dpkg-shlibdeps apt-get file gzip man md5sum; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: no $tool here"; exit 77; }
done
export LC_ALL=C
rm -rf "$work" && mkdir -p "$work" && cd "$work"

name=ebcdic-convert_${version}_$(dpkg --print-architecture).deb
deb=$build/$name
for run in 1 2; do
    rm -f "$deb"
    (cd "$build" && cpack) >cpack-$run.log 2>&1 || fail "cpack failed: $(cat cpack-$run.log)"
    made=$(sed -n 's|^CPack: - package: \(.*\) generated\.$|\1|p' cpack-$run.log)
    [ "$made" = "$deb" ] || fail "cpack made '$made', expected $deb"
    cp "$deb" package-$run.deb
done
cmp -s package-1.deb package-2.deb || fail "two cpack runs made different packages"

field() { dpkg-deb --field "$deb" "$1"; }
holder=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source/LICENSE")
while read -r key want; do
    [ "$(field "$key")" = "$want" ] || fail "$key is '$(field "$key")', expected '$want'"
done <<FIELDS
Package ebcdic-convert
Version $version
Architecture $(dpkg --print-architecture)
Section utils
Priority optional
Maintainer $holder
FIELDS
[ -n "$(field Description | head -1)" ] || fail "no description"

# The files, each with its owner and mode, and nothing else (the DLL's
# header stays out).
dpkg-deb --contents "$deb" | awk '{ print $1, $2, $NF }' | sort -k3 >contents.txt
sort -k3 >expected.txt <<CONTENTS
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/ebcdic-convert
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/ebcdic-convert/
-rw-r--r-- root/root ./usr/share/doc/ebcdic-convert/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ebcdic-convert/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/ebcdic-convert.1.gz
CONTENTS
diff -u expected.txt contents.txt >contents.diff || fail "the package's files differ: $(cat contents.diff)"

dpkg-deb --extract "$deb" root
dpkg-deb --control "$deb" control
(cd root && md5sum --quiet -c ../control/md5sums) || fail "md5sums does not match the files"
[ "$(wc -l <control/md5sums)" -eq "$(find root -type f | wc -l)" ] || fail "md5sums does not list every file"

# Depends as dpkg-shlibdeps finds it for the packaged program (it wants a
# debian/control, which may be empty).
mkdir debian && : >debian/control
depends=$(dpkg-shlibdeps -O root/usr/bin/ebcdic-convert 2>shlibdeps.err | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found nothing: $(cat shlibdeps.err)"
[ "$(field Depends)" = "$depends" ] || fail "Depends is '$(field Depends)', dpkg-shlibdeps says '$depends'"

file root/usr/bin/ebcdic-convert | grep -q ', stripped' || fail "the program is not stripped"
cmp -s root/usr/share/doc/ebcdic-convert/copyright "$source/LICENSE" || fail "copyright is not LICENSE"
gzip -dc root/usr/share/doc/ebcdic-convert/changelog.gz | cmp -s - "$source/CHANGELOG.md" ||
    fail "changelog.gz is not CHANGELOG.md"

# gzip -9n: no file name (flag bit 3), no time, and the maximum-compression
# mark in the extra flags.
page=root/usr/share/man/man1/ebcdic-convert.1.gz
read -r -a header < <(od -An -v -tu1 -N9 "$page")
[ "${header[0]} ${header[1]} ${header[2]}" = "31 139 8" ] || fail "the page is not gzip data"
[ $((header[3] & 8)) -eq 0 ] || fail "the compressed page keeps a file name"
[ "${header[4]}${header[5]}${header[6]}${header[7]}" = 0000 ] || fail "the compressed page keeps a time"
[ "${header[8]}" -eq 2 ] || fail "the page is not compressed with -9"
gzip -dc "$page" | cmp -s - "$source/tools/ebcdic-convert/ebcdic-convert.1" ||
    fail "the page is not tools/ebcdic-convert/ebcdic-convert.1"
MANWIDTH=80 man -l "$page" >page.txt 2>man.err || fail "man -l failed: $(cat man.err)"
[ -s man.err ] && fail "man -l warns: $(cat man.err)"
grep -qx NAME page.txt && grep -Eq '^ +ebcdic-convert +- ' page.txt || fail "the page has no NAME line: $(head -5 page.txt)"

# What apt would do: install this package alone, its dependencies met (a
# simulation, which needs no lock on the package database).
apt-get install -s -o Debug::NoLocking=true "$deb" >apt.log 2>&1 || fail "apt-get would not install it: $(cat apt.log)"
grep -Eq "^Inst ebcdic-convert \\($version |^ebcdic-convert is already the newest version \\($version\\)" apt.log ||
    fail "apt-get would not install ebcdic-convert $version: $(cat apt.log)"
grep -q '^Remv ' apt.log && fail "installing it would remove packages: $(grep '^Remv ' apt.log)"

# The unpacked program runs, and converts both ways.
program=root/usr/bin/ebcdic-convert
[ "$("$program" --version)" = "ebcdic-convert $version" ] || fail "--version says '$("$program" --version)'"
printf 'Hello, World!' | "$program" --to-ebcdic >hello.ebcdic || fail "--to-ebcdic failed"
[ "$(od -An -v -tx1 hello.ebcdic | tr -d ' \n')" = c8859393966b40e6969993844f ] ||
    fail "--to-ebcdic wrote $(od -An -v -tx1 hello.ebcdic)"
[ "$("$program" --to-ascii hello.ebcdic)" = 'Hello, World!' ] || fail "--to-ascii did not convert it back"
echo "ok: $name installs as apt would install it, and its program and manual page work"
