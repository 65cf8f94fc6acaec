#!/usr/bin/env bash
# Builds the plug-in and the stand-in host and runs the main job through the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
export TORVEL_BUILD_DIR=$build
"$root/scripts/build.sh" >/dev/null
"$root/scripts/wine-prefix.sh" start "$build"
trap '"$root/scripts/wine-prefix.sh" stop "$build"' EXIT
cd "$build"
"$root/scripts/wine-exec.sh" kvhost.exe info Torvel.plg
