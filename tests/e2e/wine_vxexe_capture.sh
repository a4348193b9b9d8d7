#!/bin/sh
# Exes made by the native vxexe play their songs under Wine exactly as vxrender renders them: the
# program's song with the program's banner (an exe that must be the very file the Windows build
# links as glassgarden.exe), a linear-frequency XM, an Amiga-period XM and a MOD. Each exe plays
# into a private PulseAudio daemon, as in wine_dsound_capture.sh; after the leading silence the
# recording must equal vxrender's render of the same module, apart from silence the server inserts.
#   wine_vxexe_capture.sh WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT NATIVE_BIN_DIR SOURCE_DIR
# The tracker songs come from $VX_REF_MODULES, else SOURCE_DIR/../shared/ref-modules.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
[ $# -eq 5 ] || { echo "usage: $0 WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT NATIVE_BIN_DIR SOURCE_DIR"; exit 2; }
glassgarden=$2 native=$4 source=$5
references=${VX_REF_MODULES:-$source/../shared/ref-modules}
# Small songs, one of each kind; every exe plays for play_seconds, in real time.
songs="vor_mph.xm njam_dali.xm tecnoballz_area1-game.mod"
play_seconds=25

need_file "$glassgarden" "build the glassgarden target"
for tool in vxexe vxrender capture_compare; do
    need_file "$native/$tool" "build the native $tool (the unit stage's build/)"
done
for song in $songs; do
    need_file "$references/$song" "reference songs not found (set VX_REF_MODULES)"
done
need_command pulseaudio pactl parec pacat cmp
wine_use "$1" "$3"
e2e_workdir

# The program's exe, made from its song and banner.
"$native/vxexe" "$source/data/glass_garden.vxm" -o "$W/glassgarden.exe" \
    --banner-line '"glass garden" / lanternfly' --banner-line 'music: orvane' \
    --banner-line 'code:  tessellate' >"$W/vxexe.log" 2>&1 || { cat "$W/vxexe.log"; fail "vxexe glass_garden.vxm"; }
cmp "$glassgarden" "$W/glassgarden.exe" ||
    fail "the exe vxexe makes of the program's song differs from $glassgarden"
echo "vxexe made $glassgarden byte for byte: $(cat "$W/vxexe.log")"

pulse_start
wine_capture_start
# Plays EXE, checks that its banner is BANNER and compares the recording with $W/reference.wav.
record_and_compare() {
    wine_record $play_seconds "$exe"
    [ $rc -eq 137 ] || { cat "$W/stderr"; fail "$exe ended by itself (exit code $rc) instead of playing for ever"; }
    [ "$(cat "$W/stdout")" = "$banner" ] || { od -c "$W/stdout" | head; fail "$exe: the banner differs"; }
    wine_compare "$native/capture_compare" "$W/reference.wav" $E2E_MIN_SECONDS
}
# Renders MODULE and plays EXE, whose banner must be BANNER; ends the script when the sound
# differs.
#   check_exe EXE MODULE BANNER
check_exe() {
    exe=$1 banner=$3
    "$native/vxrender" "$2" -o "$W/reference.wav" --seconds $((play_seconds + 5)) --voices 8 \
        >"$W/vxrender.log" 2>&1 || { cat "$W/vxrender.log"; fail "vxrender $2"; }
    echo "$(basename "$exe"): $(wc -c <"$exe") bytes"
    ( wine_record_until_not_starved record_and_compare "$(basename "$exe"): the recording differs" ) ||
        exit 1
}

check_exe "$W/glassgarden.exe" "$source/data/glass_garden.vxm" "$E2E_BANNER"
for song in $songs; do
    exe="$W/$song.exe"
    "$native/vxexe" "$references/$song" -o "$exe" >"$W/vxexe.log" 2>&1 ||
        { cat "$W/vxexe.log"; fail "vxexe $song"; }
    # The module the exe carries, which is what vxconvert makes of the song.
    "$native/vxexe" --extract "$exe" -o "$W/module.vxm" >"$W/vxexe.log" 2>&1 ||
        { cat "$W/vxexe.log"; fail "vxexe --extract $exe"; }
    # By default the banner is the song's title, if any, and its file name.
    title=$(dd if="$references/$song" bs=1 skip=$(case $song in *.xm) echo 17 ;; *) echo 0 ;; esac) \
                count=20 2>/dev/null | tr -d '\000' | sed 's/ *$//')
    banner="$song"
    [ -z "$title" ] || banner="\"$title\"
$song"
    check_exe "$exe" "$W/module.vxm" "$banner"
done
