#!/usr/bin/env bash
# Pictures of the About box for the docs: the built plug-in's box opened by kvhost on a private Xvfb, in
# Polish and in English, saved as docs/about-pl.png and docs/about-en.png (the README shows them).
# Building the docs runs it (cmake --build build --target docs); the test runs do not.
# TORVEL_NO_BUILD=1 skips building the plug-in and kvhost (the docs target has built them already).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
export TORVEL_BUILD_DIR=$build
if [ "${TORVEL_NO_BUILD:-0}" != 1 ]; then
    "$root/scripts/build.sh" --target kvhost TorvelPlugin torvel_mld >/dev/null
fi
"$root/scripts/xvfb.sh" start "$build"
"$root/scripts/wine-prefix.sh" start "$build" x11
trap '"$root/scripts/wine-prefix.sh" stop "$build" x11; "$root/scripts/xvfb.sh" stop "$build"' EXIT
docs=$(TORVEL_PREFIX=x11 "$root/scripts/wine-exec.sh" winepath -w "$root/docs" | tr -d '\r')
cd "$build"
for case in pl:1045 en:1033; do
    name=${case%%:*}
    language=${case#*:}
    # The picture is taken just before the box is closed, long after its first paint.
    TORVEL_PREFIX=x11 "$root/scripts/wine-exec.sh" ./kvhost.exe about Torvel.plg --lang "$language" \
        --close-after 1000 --screenshot "$docs\\about-$name.png" >/dev/null
    echo "docs/about-$name.png"
done
