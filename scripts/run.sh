#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then exports the sample cutting plan through the host
# as a user's batch save does and shows where the table's XML file went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
export TORVEL_BUILD_DIR=$build
"$root/scripts/build.sh" >/dev/null
"$root/scripts/wine-prefix.sh" start "$build"
trap '"$root/scripts/wine-prefix.sh" stop "$build"' EXIT
cd "$build"
mkdir -p out
plan=$("$root/scripts/wine-exec.sh" winepath -w "$root/data/sample-plan.json" | tr -d '\r')
"$root/scripts/wine-exec.sh" kvhost.exe info Torvel.plg
echo
"$root/scripts/wine-exec.sh" kvhost.exe export Torvel.plg "$plan" 'out\sample-plan.xml'
echo "The table's file: $build/out/sample-plan.xml"
