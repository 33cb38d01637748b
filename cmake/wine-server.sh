#!/bin/sh
# Starts or stops the persistent Wine server of a prefix (WINEPREFIX), with
# Wine's helper processes detached from the caller's output, so that a test
# runner never waits on them.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH="${WINEARCH:-win32}" WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts, and no debugger: a crash must end the program
# with a failing status.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
log="$WINEPREFIX.log"

case "${1:-}" in
    start)
        mkdir -p "$WINEPREFIX"
        # A server already running for this prefix serves as well.
        wineserver -p </dev/null >>"$log" 2>&1 || true
        wineboot -i </dev/null >>"$log" 2>&1
        ;;
    stop)
        wineserver -k </dev/null >>"$log" 2>&1 || true
        ;;
    *)
        echo "usage: $0 start|stop" >&2
        exit 2
        ;;
esac
