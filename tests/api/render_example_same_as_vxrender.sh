#!/bin/sh
# The C example render_to_wav, built on the public library alone, writes the same bytes as vxrender:
# for the program's song, and for a tracker song that render_to_wav converts on load and vxrender
# plays as vxconvert converted it.
# Usage: render_example_same_as_vxrender.sh RENDER_TO_WAV VXRENDER VXCONVERT SOURCE_DIR
set -eu
example=$1 vxrender=$2 vxconvert=$3 source=$4
W=$(mktemp -d "${TMPDIR:-/tmp}/glassgarden-example.XXXXXX")
trap 'rm -rf "$W"' EXIT

same() {
    "$example" "$1" "$W/example.wav" "$3"
    "$vxrender" "$2" -o "$W/vxrender.wav" --seconds "$3" 2>/dev/null
    cmp "$W/example.wav" "$W/vxrender.wav" || { echo "FAIL: $1 differs from vxrender"; exit 1; }
    echo "same bytes: $1 ($3 s)"
}

same "$source/data/glass_garden.vxm" "$source/data/glass_garden.vxm" 12.5
refs=${VX_REF_MODULES:-$source/../shared/ref-modules}
for song in "$refs/vodovod_walk.xm" "$refs/tecnoballz_area1-game.mod"; do
    [ -f "$song" ] || continue
    "$vxconvert" "$song" -o "$W/converted.vxm" >/dev/null
    same "$song" "$W/converted.vxm" 20
done
