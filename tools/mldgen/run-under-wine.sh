#!/usr/bin/env bash
# run-under-wine.sh PREFIX_DIR PROGRAM ARGS...: runs a build tool under a Wine prefix of its own in PREFIX_DIR,
# so that the build never touches the tests' prefix, which scripts/test.sh starts while the build runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
shift
mkdir -p "$dir"
"$root/scripts/wine-prefix.sh" start "$dir"
trap '"$root/scripts/wine-prefix.sh" stop "$dir"' EXIT
WINEPREFIX="$dir/wineprefix" "$root/scripts/wine-exec.sh" "$@"
