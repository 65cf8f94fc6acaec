#!/usr/bin/env bash
# Remakes tests/images/data/gif_reference.txt: what Debian's giflib (package libgif-dev) reads from
# every file of the GIF corpus; and tests/images/data/gif_composite_reference.txt: the screen after
# each of those frames, composed from what giflib read (gif_composite_dump.c). Files that giflib
# refuses for their structure alone are read in a mended copy, named in the output, so that the
# frames they hold still have a reference.
# Run by hand after the corpus changes; the tests only read the committed output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/../../data/gif
out=$here/../data/gif_reference.txt
composite=$here/../data/gif_composite_reference.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gcc -O1 -Wall -o "$work/dump" "$here/gif_reference_dump.c" -lgif
gcc -O1 -Wall -o "$work/composite" "$here/gif_composite_dump.c" -lgif

# Copies mended for giflib, each with what was changed.
mkdir "$work/mended"
python3 - "$corpus" "$work/mended" > "$work/notes" <<'PY'
import sys, pathlib
src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
def mend(name, change, note):
    data = bytearray((src / name).read_bytes())
    (dst / name).write_bytes(change(data))
    print(f"# {name}: {note}")
mend("no_trailer.gif", lambda d: d + b";", "read with a trailer appended")
mend("signature_lowercase.gif", lambda d: b"GIF" + d[3:], "read with the signature in upper case")
mend("zero_bytes_between_blocks.gif", lambda d: d[:63] + d[66:91] + d[92:],
     "read without the stray zero bytes")
mend("unknown_block_0x99.gif", lambda d: d[:63] + b";", "read up to the stray block byte, then a trailer")
mend("lzw_no_terminator.gif", lambda d: d[:-1] + b"\0;", "read with the missing block terminator added")
mend("truncated_in_frame2.gif", lambda d: d[:270] + b";", "read up to the end of frame 1, then a trailer")
PY


files=()
for f in "$corpus"/*.gif; do
    name=$(basename "$f")
    if [ -f "$work/mended/$name" ]; then files+=("$work/mended/$name"); else files+=("$f"); fi
done
{
    echo "# What giflib $(dpkg-query -W -f='${Version}' libgif-dev) reads from tests/data/gif, made by make_gif_reference.sh."
    echo "# Per file: screen, then per image its geometry, table sizes, graphic control (delay, disposal,"
    echo "# transparent index) and indices as hex, or their 64-bit FNV-1a hash for large frames."
    cat "$work/notes"
    "$work/dump" "${files[@]}"
} > "$out"
echo "wrote $out"
{
    echo "# The screen after each frame that giflib $(dpkg-query -W -f='${Version}' libgif-dev) reads from tests/data/gif,"
    echo "# composed by gif_composite_dump.c (its rules are at its top), made by make_gif_reference.sh."
    echo "# Per file: the screen's size and frame count, then per frame the 64-bit FNV-1a hash of the"
    echo "# screen's 32-bit pixels; \"nocolours\" and \"toolarge\" files are not composed."
    cat "$work/notes"
    "$work/composite" "${files[@]}"
} > "$composite"
echo "wrote $composite"
