#!/usr/bin/env bash
# coverage.sh [ctest options]: builds an instrumented copy into build-coverage/ (TORVEL_COVERAGE_BUILD_DIR),
# runs the tests of scripts/test.sh on it (null driver and display), and prints the lines and decision
# branches that ran, per folder and per file; the HTML report is build-coverage/coverage/index.html.
# Not part of CI. Each test process adds its counts to the .gcda files beside the objects (the build's Linux
# paths reach them through Wine's drive Z:); the counts of the build's own tool runs are cleared first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORVEL_COVERAGE_BUILD_DIR:-$root/build-coverage}
command -v gcovr >/dev/null || {
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends gcovr >/dev/null
}
"$root/scripts/bootstrap.sh"
if [ ! -f "$build/build.ninja" ]; then
    # Unoptimised, so that every line counts where it stands; NDEBUG as in the plug-in.
    flags="-O0 -DNDEBUG --coverage"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Coverage -DCMAKE_C_FLAGS_COVERAGE="$flags" -DCMAKE_CXX_FLAGS_COVERAGE="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS_COVERAGE=--coverage -DCMAKE_SHARED_LINKER_FLAGS_COVERAGE=--coverage \
        >/dev/null
fi
# scripts/test.sh builds and runs the tests; the build happens inside it, so its tool runs (the language
# file's generator) are cleared by building first here.
TORVEL_BUILD_DIR=$build "$root/scripts/build.sh"
find "$build" -name '*.gcda' -delete
status=0
TORVEL_BUILD_DIR=$build "$root/scripts/test.sh" "$@" || status=$?
# test.sh built nothing new, so every count now comes from the tests.

report=$build/coverage
rm -rf "$report"
mkdir -p "$report"
# Our code only: not the tests, benchmarks, build tools, GoogleTest or the system headers. Branches that only
# an exception takes, and those the compiler made for code it cannot reach, are not decisions of the code.
# The counts are searched for in the build only, and never through a Wine prefix's drive mapping (its z:
# is the whole file system, other builds' counts among it).
gcovr --root "$root" --object-directory "$build" --gcov-executable i686-w64-mingw32-gcov \
    --exclude-directories '(.*/)?dosdevices$' \
    --filter "$root/(platform|foundation|localisation|images|Plugins|host)/" \
    --exclude-throw-branches --exclude-unreachable-branches -j "$(nproc)" \
    --json-summary "$report/summary.json" --html-details "$report/index.html" --html-title "Torvel coverage" \
    "$build" >/dev/null
python3 - "$report/summary.json" <<'EOF'
import json, sys
from collections import defaultdict

files = json.load(open(sys.argv[1]))["files"]

def folder(name):
    parts = name.split("/")[:-1]
    # Two levels where a subsystem has folders of its own (platform/rtl, images/png, Plugins/Torvel).
    return "/".join(parts[:2]) if len(parts) > 1 else (parts[0] if parts else ".")

def pct(covered, total):
    return f"{100.0 * covered / total:6.1f}" if total else "     -"

def row(name, f):
    return (f"{name:<56} {f['line_covered']:>7} {f['line_total']:>7} {pct(f['line_covered'], f['line_total'])}"
            f" {f['branch_covered']:>7} {f['branch_total']:>7} {pct(f['branch_covered'], f['branch_total'])}")

head = f"{'':<56} {'lines':>7} {'of':>7} {'%':>6} {'branch':>7} {'of':>7} {'%':>6}"
keys = ("line_covered", "line_total", "branch_covered", "branch_total")
folders = defaultdict(lambda: dict.fromkeys(keys, 0))
total = dict.fromkeys(keys, 0)
product = dict.fromkeys(keys, 0)
print("Per file")
print(head)
for f in sorted(files, key=lambda f: f["filename"]):
    print(row(f["filename"], f))
    for k in keys:
        folders[folder(f["filename"])][k] += f[k]
        total[k] += f[k]
        if not f["filename"].startswith("host/"):
            product[k] += f[k]
print()
print("Per folder")
print(head)
for name in sorted(folders):
    print(row(name, folders[name]))
print(row("the plug-in's code (all but host/)", product))
print(row("all", total))
EOF
echo "HTML report: $report/index.html"
exit $status
