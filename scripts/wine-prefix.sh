#!/usr/bin/env bash
# start BUILD_DIR: creates (or reuses) BUILD_DIR/wineprefix, sets the null graphics driver,
#   starts a persistent wineserver and pre-starts Wine's services with stdio redirected,
#   so that each test process costs little and ctest never waits on inherited pipes.
# stop BUILD_DIR: stops that prefix's wineserver.
set -euo pipefail
cmd=${1:?start|stop}
build=$(cd "${2:?build dir}" && pwd)
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=${DISPLAY:-}
log=$build/wineprefix.log

case $cmd in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init </dev/null >>"$log" 2>&1
        wineserver -w
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$log" 2>&1
        wineserver -w
    fi
    wineserver -p </dev/null >>"$log" 2>&1
    wine cmd /c exit </dev/null >>"$log" 2>&1
    ;;
stop)
    wineserver -k </dev/null >>"$log" 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop BUILD_DIR" >&2; exit 2 ;;
esac
