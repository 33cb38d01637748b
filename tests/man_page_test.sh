#!/usr/bin/env bash
# Installs the native build tree and checks the manual page there: groff
# finds nothing to warn about, man renders it, and it describes every
# option that --help lists.
# usage: man_page_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix prefix >install.log || fail "cmake --install failed: $(cat install.log)"
page=prefix/share/man/man1/ebcdic-convert.1
[ -f "$page" ] || fail "no $page in the install tree"

groff -man -ww -z "$page" 2>groff.err || fail "groff failed: $(cat groff.err)"
[ -s groff.err ] && fail "groff warns: $(cat groff.err)"

MANWIDTH=80 man -l "$page" >page.txt 2>man.err || fail "man -l failed: $(cat man.err)"
[ -s man.err ] && fail "man -l warns: $(cat man.err)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS PROGRESS 'CODE PAGES' 'RECORD FORMATS' 'PRINT FILES' \
    COPYBOOKS 'MALFORMED INPUT' OUTPUT SIGNALS WINDOWS 'EXIT STATUS' EXAMPLES 'THE TABLES'; do
    grep -qx "$section" page.txt || fail "the page has no section $section"
done

prefix/bin/ebcdic-convert --help >help.txt || fail "--help failed"
options=$(sed -n 's/^  \(-[-a-z]*\).*/\1/p' help.txt)
[ -n "$options" ] || fail "found no options in --help"
for option in $options; do
    grep -q -- "^       $option\b" page.txt || fail "the page does not describe $option"
done
echo "ok: the page renders without warnings and describes $(echo $options | wc -w) options"
