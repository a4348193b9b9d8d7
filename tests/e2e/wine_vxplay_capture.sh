#!/bin/sh
# The Windows vxplay plays a short song once through under Wine and ends by itself with exit code
# 0; DirectSound hands it to a private PulseAudio daemon whose null sink's monitor is recorded with
# parec (a keep-alive stream of silence keeps the idle sink delivering). The recording must equal
# vxrender's render of the whole song to its last frame, apart from silence the server inserts
# where it ran dry: the music stops at the song's end, and vxplay lets the output play silence
# before it closes the device, so that the frames Wine and the server still queue behind
# DirectSound's play cursor are heard.
#   wine_vxplay_capture.sh WINE_LOADER VXPLAY.exe PREFIX_PARENT VXSONG VXRENDER CAPTURE_COMPARE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
usage="$0 WINE_LOADER VXPLAY.exe PREFIX_PARENT VXSONG VXRENDER CAPTURE_COMPARE"
[ $# -eq 6 ] || { echo "usage: $usage"; exit 2; }
exe=$2 vxsong=$4 vxrender=$5 compare=$6
# Wine takes a few seconds to start under emulation; the song lasts 7.68 s.
play_seconds=90

need_file "$exe" "build the vxplay target"
need_file "$vxsong" "build the vxsong target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_command pulseaudio pactl parec pacat
wine_use "$1" "$3"
echo "running $exe under $loader"

e2e_workdir
short_song >"$W/short.vxs"
"$vxsong" "$W/short.vxs" -o "$W/short.vxm" >"$W/vxsong.log" 2>&1 ||
    { cat "$W/vxsong.log"; fail "vxsong failed"; }
"$vxrender" "$W/short.vxm" -o "$W/reference.wav" >"$W/vxrender.log" 2>&1 ||
    { cat "$W/vxrender.log"; fail "vxrender failed"; }
pulse_start
wine_capture_start
# One recording of vxplay playing the song, compared with the whole reference. The song is named
# relative to $W, a path Wine passes on unchanged.
record_and_compare() {
    wine_record $play_seconds "$exe" short.vxm --quiet
    [ $rc -eq 0 ] ||
        { cat "$W/stdout" "$W/stderr"; fail "vxplay ended with exit code $rc, not by itself with 0"; }
    [ ! -s "$W/stdout" ] || { cat "$W/stdout"; fail "vxplay --quiet wrote to standard output"; }
    wine_compare "$compare" "$W/reference.wav" all || return 1
    ! grep -q "^note: the reference ended" "$W/compare.log" ||
        fail "vxplay played on after the song's end"
}

wine_record_until_not_starved record_and_compare \
    "the recording differs from vxrender's render of the whole song"
