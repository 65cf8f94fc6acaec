#!/usr/bin/env bash
# Builds the benchmarks and runs them under the build's Wine prefix; they print their own figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_BUILD_DIR:-$root/build}
export TORVEL_BUILD_DIR=$build
# The GIF benchmarks' peer giflib, from Debian's sources; a build configured before it came is configured again.
mkdir -p "$build"
"$root/bench/gif_setup.sh" "$build"
[ -f "$build/build.ninja" ] && cmake "$build" >/dev/null
"$root/scripts/build.sh" --target bench_png_decode bench_png_draw bench_gif_codec bench_gif_picture bench_gif_frames bench_gif_animation bench_export_plan bench_timestamp_sleep bench_forms \
    bench_buttons bench_plugin_start bench_message_boxes bench_about_box bench_trivial TorvelPlugin torvel_mld >/dev/null
# Forms are timed on a real display: Wine's X11 driver on a private Xvfb.
"$root/scripts/xvfb.sh" start "$build"
"$root/scripts/wine-prefix.sh" start "$build"
"$root/scripts/wine-prefix.sh" start "$build" x11
trap '"$root/scripts/wine-prefix.sh" stop "$build"; "$root/scripts/wine-prefix.sh" stop "$build" x11; "$root/scripts/xvfb.sh" stop "$build"' EXIT
cd "$build"
"$root/scripts/wine-exec.sh" bench/bench_png_decode.exe "Z:$root/tests/data/pngsuite"
"$root/scripts/wine-exec.sh" bench/bench_png_draw.exe
"$root/scripts/wine-exec.sh" bench/bench_gif_codec.exe "Z:$root/tests/data/gif"
"$root/scripts/wine-exec.sh" bench/bench_gif_picture.exe
"$root/scripts/wine-exec.sh" bench/bench_gif_frames.exe
"$root/scripts/wine-exec.sh" bench/bench_gif_animation.exe
"$root/scripts/wine-exec.sh" bench/bench_timestamp_sleep.exe
mkdir -p out
"$root/scripts/wine-exec.sh" bench/bench_export_plan.exe Torvel.plg out
"$root/scripts/wine-exec.sh" bench/bench_plugin_start.exe Torvel.plg bench/trivial.dll
"$root/scripts/wine-exec.sh" bench/bench_message_boxes.exe Torvel.plg out
TORVEL_PREFIX=x11 "$root/scripts/wine-exec.sh" bench/bench_forms.exe
TORVEL_PREFIX=x11 "$root/scripts/wine-exec.sh" bench/bench_buttons.exe
TORVEL_PREFIX=x11 "$root/scripts/wine-exec.sh" bench/bench_about_box.exe Torvel.plg
