#!/usr/bin/env bash
# test.sh [--hardened] [ctest options]: builds everything and runs every test under fresh Wine prefixes of
# this build: the null driver for most tests, and Wine's X11 driver on a private Xvfb (at 96 and at 144 DPI)
# for those labelled "display" (run them alone with: scripts/test.sh -L display).
# --hardened builds the hardened test build into build-hardened/ (run-time checks on, only the tests labelled
# "mutation" and "hardening") and runs it under the null driver with the heaps' tail checking on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --hardened ]; then
    shift
    export TORVEL_HARDENED=1
    build=${TORVEL_HARDENED_BUILD_DIR:-$root/build-hardened}
    kinds=(null)
else
    unset TORVEL_HARDENED
    build=${TORVEL_BUILD_DIR:-$root/build}
    kinds=(null x11 x11-144)
fi
export TORVEL_BUILD_DIR=$build
"$root/scripts/bootstrap.sh"
mkdir -p "$build"
stop_all() {
    for k in "${kinds[@]}"; do "$root/scripts/wine-prefix.sh" stop "$build" "$k" 2>/dev/null || true; done
    "$root/scripts/xvfb.sh" stop "$build" 2>/dev/null || true
}
# Nothing of an earlier run may count: new prefixes, a new temp area.
stop_all
rm -rf "$build"/wineprefix "$build"/wineprefix-x11 "$build"/wineprefix-x11-144 "$build/testtmp"
trap stop_all EXIT
if [ "${#kinds[@]}" -gt 1 ]; then "$root/scripts/xvfb.sh" start "$build"; fi
pids=()
for k in "${kinds[@]}"; do
    "$root/scripts/wine-prefix.sh" start "$build" "$k" &
    pids+=($!)
done
"$root/scripts/build.sh"
for p in "${pids[@]}"; do wait "$p"; done
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@" || status=$?
# ctest lists a skipped test without its reason: a test skips only when this machine lacks something it needs.
awk '/^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; reason = "" }
     /: Skipped$/ { inskip = 1; next }
     inskip && /^\[  SKIPPED \]/ { inskip = 0; next }
     inskip { reason = reason (reason == "" ? "" : " ") $0 }
     /^Skip regular expression found in output/ { print "Skipped here: " name ": " reason }' \
    "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true
exit $status
