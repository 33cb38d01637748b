#!/usr/bin/env bash
# Installs what is missing, builds ebcdic.dll (win32 preset) and runs the
# demo under Wine: a text (default "Hello, World!"), its EBCDIC bytes, and
# the text converted back, through ebcdic.dll and the stand-in cdlli15.dll.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-prerequisites.sh

cmake --preset win32
cmake --build --preset win32
cmake/wine-run.sh build/win32 build/win32/ebcdic-demo.exe "$@"
