#!/bin/sh
# The Windows build's tools under Wine give the same bits as the native build's: a reference
# tracker song converted by both vxconvert programs gives the same module, and both vxrender
# programs render it and the embedded song to the same samples.
#   same_render_as_native.sh WINE_LOADER WINDOWS_BIN_DIR PREFIX_PARENT NATIVE_BIN_DIR SOURCE_DIR
# The reference songs come from $VX_REF_MODULES, else SOURCE_DIR/../shared/ref-modules; without
# them only the embedded song is compared.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
[ $# -eq 5 ] || { echo "usage: $0 WINE_LOADER WINDOWS_BIN_DIR PREFIX_PARENT NATIVE_BIN_DIR SOURCE_DIR"; exit 2; }
windows=$2 native=$4
seconds=6
songs="vodovod_flow.xm tecnoballz_area1-game.mod"
references=${VX_REF_MODULES:-$5/../shared/ref-modules}

for tool in vxrender vxconvert; do
    need_file "$native/$tool" "build the native $tool (the unit stage's build/)"
    need_file "$windows/$tool.exe" "build the Windows $tool"
done
wine_use "$1" "$3"
e2e_workdir

# Runs a tool of both builds with the same arguments; OUT in them names the output file, which
# becomes OUT.native and OUT.windows. Fails unless both succeed.
both() {
    tool=$1 out=$2
    shift 2
    "$native/$tool" "$@" -o "$out.native" >"$W/native.log" 2>&1 || { cat "$W/native.log"; fail "native $tool $*"; }
    "$loader" "$windows/$tool.exe" "$@" -o "$out.windows" >"$W/windows.log" 2>&1 ||
        { cat "$W/windows.log"; fail "Windows $tool $*"; }
}

# Fails unless both renders hold the same samples; prints their checksum.
same_render() {
    native_sum=$(sha256sum <"$1.native" | cut -c1-16)
    windows_sum=$(sha256sum <"$1.windows" | cut -c1-16)
    [ "$native_sum" = "$windows_sum" ] || {
        cmp "$1.native" "$1.windows" | head -1
        fail "$2: the Windows render ($windows_sum) differs from the native one ($native_sum)"
    }
    echo "$2: $seconds s, both renders $native_sum"
}

cd "$W"
both vxrender embedded.wav --seconds $seconds
same_render embedded.wav "the embedded song"
compared=0
for song in $songs; do
    [ -f "$references/$song" ] || continue
    cp "$references/$song" "$W/"
    both vxconvert "$song.vxm" "$song"
    cmp -s "$song.vxm.native" "$song.vxm.windows" || fail "$song: the Windows converter's module differs"
    both vxrender "$song.wav" "$song.vxm.native" --seconds $seconds
    same_render "$song.wav" "$song (converted)"
    compared=$((compared + 1))
done
wine_stop
[ $compared -gt 0 ] || echo "note: no reference songs in $references; compared the embedded song only"
