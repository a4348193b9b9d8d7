#!/bin/sh
# The Windows program plays the embedded song through DirectSound under Wine, which hands it to a
# private PulseAudio daemon; the null sink's monitor is recorded with parec (a keep-alive stream of
# silence keeps the idle sink delivering). Wine passes 44.1 kHz 16-bit samples through unchanged, so
# after the leading silence the recording must equal vxrender's output exactly, apart from silence
# the server inserts where it ran dry.
#   wine_dsound_capture.sh WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT VXRENDER CAPTURE_COMPARE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
[ $# -eq 5 ] || { echo "usage: $0 WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT VXRENDER CAPTURE_COMPARE"; exit 2; }
exe=$2 vxrender=$4 compare=$5
# Wine itself takes a few seconds to start before the program plays.
play_seconds=25

need_file "$exe" "build the glassgarden target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_command pulseaudio pactl parec pacat
wine_use "$1" "$3"
echo "running $exe under $loader"

e2e_workdir
render_reference "$vxrender" $((play_seconds + 5))
pulse_start
wine_capture_start
# One recording of the program playing, compared with the reference.
record_and_compare() {
    wine_record $play_seconds "$exe"
    [ $rc -eq 137 ] || { cat "$W/stderr"; fail "the program ended by itself (exit code $rc) instead of playing for ever"; }
    check_banner "$W/stdout"
    wine_compare "$compare" "$W/reference.wav" $E2E_MIN_SECONDS
}

wine_record_until_not_starved record_and_compare \
    "the recording differs (a Windows build older than the native build embeds another song?)"
