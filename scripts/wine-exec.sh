#!/usr/bin/env bash
# Runs a Windows program under the build's own Wine prefix (see wine-prefix.sh).
# The prefix lives in the build tree; WINE_BUILD_DIR names it, else the working folder's build.
set -euo pipefail
: "${WINEPREFIX:=${TORVEL_WINEPREFIX:-}}"
if [ -z "$WINEPREFIX" ]; then
    d=$PWD
    while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
    WINEPREFIX=$d/wineprefix
fi
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
