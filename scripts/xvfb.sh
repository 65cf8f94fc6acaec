#!/usr/bin/env bash
# start BUILD_DIR: starts Xvfb on a display number it picks itself (free at that moment, so builds
#   running side by side never share one) and writes the number to BUILD_DIR/xvfb.display.
# stop BUILD_DIR: stops that Xvfb.
set -euo pipefail
cmd=${1:?start|stop}
build=$(cd "${2:?build dir}" && pwd)
case $cmd in
start)
    rm -f "$build/xvfb.display" "$build/xvfb.pid"
    exec 3>"$build/xvfb.display.tmp"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset </dev/null >>"$build/xvfb.log" 2>&1 &
    echo $! >"$build/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do
        if [ -s "$build/xvfb.display.tmp" ]; then
            tr -d '\n' <"$build/xvfb.display.tmp" >"$build/xvfb.display"
            rm -f "$build/xvfb.display.tmp"
            exit 0
        fi
        kill -0 "$(cat "$build/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start (see $build/xvfb.log)" >&2
    exit 1
    ;;
stop)
    if [ -f "$build/xvfb.pid" ]; then
        kill "$(cat "$build/xvfb.pid")" 2>/dev/null || true
        rm -f "$build/xvfb.pid" "$build/xvfb.display"
    fi
    ;;
esac
