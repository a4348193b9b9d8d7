#!/bin/sh
# The native program plays the embedded song through ALSA; a private ALSA configuration tees
# everything it writes into a raw file on its way to a private PulseAudio daemon, which paces it in
# real time. After the leading silence the capture must equal vxrender's output exactly.
#   linux_alsa_capture.sh GLASSGARDEN VXRENDER CAPTURE_COMPARE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 3 ] || { echo "usage: $0 GLASSGARDEN VXRENDER CAPTURE_COMPARE"; exit 2; }
program=$1 vxrender=$2 compare=$3
play_seconds=9

need_file "$program" "build the glassgarden target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_command pulseaudio pactl timeout
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
    skip "ALSA's pulse plugin is missing (package libasound2-plugins)"

e2e_workdir
render_reference "$vxrender" $((play_seconds + 5))
pulse_start
alsa_capture_config

ALSA_CONFIG_PATH="$W/asound.conf" timeout -s TERM $play_seconds "$program" >"$W/stdout" 2>"$W/stderr"
rc=$?
[ $rc -eq 124 ] || { cat "$W/stderr"; fail "the program ended by itself (exit code $rc) instead of playing for ever"; }
[ -s "$W/stderr" ] && { cat "$W/stderr"; fail "the program wrote to standard error"; }
check_banner "$W/stdout"
[ -s "$W/played.raw" ] || fail "nothing was written to ALSA"
"$compare" "$W/reference.wav" "$W/played.raw" $E2E_MIN_SECONDS
