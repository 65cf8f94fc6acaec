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
# Under load, Wine itself now and then dies of SIGSEGV while it tears a finished process down (a thread
# it is still starting faults in its signal handler). A fault in Windows code never ends that way: Wine
# turns it into the program's exception and exit code. So status 139 alone means Wine crashed, and the
# run is made again, once, saying so.
set +e
wine "$@"
status=$?
if [ $status -eq 139 ]; then
    echo "wine-exec: Wine crashed (SIGSEGV) tearing the process down; running it again" >&2
    wine "$@"
    status=$?
fi
exit $status
