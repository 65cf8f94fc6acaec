#!/usr/bin/env bash
# gif_setup.sh BUILD_DIR: fetches the sources of giflib, the GIF benchmarks' peer, from Debian's
# source packages into BUILD_DIR/peers/giflib, through an apt configuration of its own whose one
# entry is a deb-src line (the system's apt configuration is neither read nor changed). The
# benchmarks compile them with the project's cross compiler; nothing of it is committed.
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
peers=$build/peers
[ -f "$peers/giflib/dgif_lib.c" ] && exit 0
apt=$peers/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$peers/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt/sources.list"
opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
apt-get "${opts[@]}" -qq update
(cd "$peers/src" && apt-get "${opts[@]}" -qq source giflib >/dev/null)
rm -rf "$peers/giflib"
mv "$(find "$peers/src" -maxdepth 1 -type d -name 'giflib-*' | head -1)" "$peers/giflib"
echo "giflib sources in $peers/giflib"
