#!/usr/bin/env bash
# Runs a Windows program under one of the build's Wine prefixes (see wine-prefix.sh).
# TORVEL_PREFIX picks the kind (null by default; x11 and x11-144 run on the build's Xvfb).
# The build is the one named by TORVEL_BUILD_DIR, else the working folder's.
set -euo pipefail
build=${TORVEL_BUILD_DIR:-}
if [ -z "$build" ]; then
    d=$PWD
    while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
    build=$d
fi
case ${TORVEL_PREFIX:-null} in
null) : "${WINEPREFIX:=${TORVEL_WINEPREFIX:-$build/wineprefix}}" ;;
x11|x11-144)
    WINEPREFIX=$build/wineprefix-$TORVEL_PREFIX
    export DISPLAY=:$(cat "$build/xvfb.display") ;;
*) echo "unknown TORVEL_PREFIX ${TORVEL_PREFIX}" >&2; exit 2 ;;
esac
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
