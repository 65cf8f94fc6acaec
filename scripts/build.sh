#!/usr/bin/env bash
# Configures and builds into TORVEL_BUILD_DIR (default: build/ in the project); with TORVEL_HARDENED=1
# set when the folder is first configured, it becomes the hardened test build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
"$root/scripts/bootstrap.sh"
if [ ! -f "$build/build.ninja" ]; then
    hardened=OFF
    [ "${TORVEL_HARDENED:-0}" = 1 ] && hardened=ON
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
        -DTORVEL_HARDENED=$hardened >/dev/null
fi
cmake --build "$build" "$@"
