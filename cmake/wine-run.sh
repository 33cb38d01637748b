#!/bin/sh
# Runs a Windows program under the project's Wine: 32-bit, no debug output,
# the prefix BUILD_DIR/wineprefix and one persistent server for it. Wine's
# own output, and that of the helper processes it leaves running, goes to
# BUILD_DIR/wineprefix.log, so that a test runner never waits on them.
#
# A server that already runs for the prefix is used as it is, and the
# program runs in place of this script (same process, same status): the
# tests start one with "start" before the first Windows program and end it
# with "stop" after the last. Without one, the run starts a server and stops
# it again when the program ends.
#
# usage: wine-run.sh BUILD_DIR start|stop
#        wine-run.sh BUILD_DIR PROGRAM [ARGUMENT...]
set -eu
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR start|stop|PROGRAM [ARGUMENT...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko prompts, and no debugger: a crash must end the program
# with a failing status.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
log="$WINEPREFIX.log"

# Starts the prefix's persistent server unless one runs; sets running=1
# when one was running already.
start_server() {
    mkdir -p "$WINEPREFIX"
    running=0
    wineserver -p </dev/null >>"$log" 2>&1 || running=$?
    case $running in
        0) ;;
        2) running=1 ;;
        *) echo "wineserver failed for $WINEPREFIX (see $log)" >&2; exit 1 ;;
    esac
}
set_up_prefix() { wineboot -i </dev/null >>"$log" 2>&1; }
stop_server() { wineserver -k </dev/null >>"$log" 2>&1 || true; }

case $1 in
    start) start_server && set_up_prefix ;;
    stop) stop_server ;;
    *)
        start_server
        [ "$running" -eq 1 ] && exec wine "$@"
        # The server started just now is this run's alone.
        trap stop_server EXIT
        trap 'exit 129' HUP
        trap 'exit 130' INT
        trap 'exit 143' TERM
        set_up_prefix
        wine "$@"
        ;;
esac
