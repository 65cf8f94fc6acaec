#!/usr/bin/env bash
# Builds everything and runs every test under a fresh Wine prefix of this build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
export TORVEL_BUILD_DIR=$build
"$root/scripts/bootstrap.sh"
mkdir -p "$build"
# Nothing of an earlier run may count: a new prefix, a new temp area.
"$root/scripts/wine-prefix.sh" stop "$build" 2>/dev/null || true
rm -rf "$build/wineprefix" "$build/testtmp"
"$root/scripts/wine-prefix.sh" start "$build" &
prefix=$!
trap '"$root/scripts/wine-prefix.sh" stop "$build"' EXIT
"$root/scripts/build.sh"
wait $prefix
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
