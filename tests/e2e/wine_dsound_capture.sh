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
raw="--raw --format=s16le --rate=44100 --channels=2 --latency-msec=20"
pacat -p $raw -d cap /dev/zero >"$W/pacat.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
# One recording of the program playing, compared with the reference; the verdict is also left in
# $W/compare.log.
record_and_compare() {
    nice -n -10 parec -d cap.monitor $raw >"$W/recorded.raw" 2>"$W/parec.log" &
    parec_pid=$!
    E2E_PIDS="$E2E_PIDS $parec_pid"
    # Where allowed, above other work on the machine, so that Wine's mixer keeps the server fed.
    timeout -s KILL $play_seconds nice -n -10 "$loader" "$exe" >"$W/stdout" 2>"$W/stderr"
    rc=$?
    kill $parec_pid 2>/dev/null
    wine_stop
    [ $rc -eq 137 ] || { cat "$W/stderr"; fail "the program ended by itself (exit code $rc) instead of playing for ever"; }
    check_banner "$W/stdout"
    [ -s "$W/recorded.raw" ] || { cat "$W/parec.log"; fail "nothing was recorded"; }
    "$compare" "$W/reference.wav" "$W/recorded.raw" $E2E_MIN_SECONDS >"$W/compare.log"
    status=$?
    cat "$W/compare.log"
    return $status
}

differs="the recording differs (a Windows build older than the native build embeds another song?)"
record_and_compare && exit 0
# When the output thread gets no processor time for half a buffer (a busy machine, 32-bit code
# under emulation), DirectSound plays the old half again before it is refilled. That repeat is the
# machine's timing, not a wrong sample, so such a recording is made once more; any other
# difference fails at once.
grep -q "was played twice" "$W/compare.log" || fail "$differs"
echo "the output thread was starved (a stretch was played twice): recording once more"
record_and_compare || fail "$differs"
