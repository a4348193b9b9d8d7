#!/bin/sh
# The position the library reports as heard, against what the sound server played: a song plays
# live through ALSA into a private PulseAudio daemon whose monitor is recorded; the probe stops the
# song at a moment it reports, so the song frames the server played (those of the recording that
# match vxrender's render) were played by then, and the frames played at any earlier moment follow
# from the clock. Every 20 ms the probe reports the frame heard; each must lie within
# one row (6012 frames: speed 6, tempo 110) of what the server played.
#   heard_position.sh HEARD_POSITION_PROBE VXRENDER CAPTURE_COMPARE SONG.vxm
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 4 ] || { echo "usage: $0 HEARD_POSITION_PROBE VXRENDER CAPTURE_COMPARE SONG.vxm"; exit 2; }
probe=$1 vxrender=$2 compare=$3 song=$4
row_frames=6012

need_file "$probe" "build the heard_position_probe target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_command pulseaudio pactl pacat parec
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
    skip "ALSA's pulse plugin is missing (package libasound2-plugins)"

e2e_workdir
"$vxrender" "$song" -o "$W/reference.wav" --seconds 10 >/dev/null 2>&1 || fail "vxrender failed"
pulse_start
echo 'pcm.!default { type pulse }' >"$W/asound.conf"
export ALSA_CONFIG_PATH="$W/asound.conf"
# A stream of zeros keeps the idle sink delivering to the monitor.
pacat -p --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 /dev/zero &
E2E_PIDS="$E2E_PIDS $!"
sleep 0.3
parec -d cap.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$W/monitor.raw" &
recorder=$!
E2E_PIDS="$E2E_PIDS $recorder"
sleep 0.3
"$probe" "$song" 5 >"$W/probe.txt" || fail "the probe could not play the song"
kill $recorder
"$compare" "$W/reference.wav" "$W/monitor.raw" 3 >"$W/compare.log" || { cat "$W/compare.log"; fail "the server played other audio than vxrender's"; }
cat "$W/compare.log"
end_ns=$(sed -n 's/^end //p' "$W/probe.txt")
matched=$(sed -n 's/^matched \([0-9.]*\) s of the reference.*/\1/p' "$W/compare.log")
awk -v end="$end_ns" -v matched="$matched" -v row="$row_frames" '
    $1 != "end" && $2 > 0 {
        played = matched * 44100 - (end - $1) / 1e9 * 44100
        gap = $2 - played
        if (gap < 0) gap = -gap
        if (gap > worst) worst = gap
        n++
        if (gap > row) bad++
    }
    END {
        printf "%d positions; heard and played differ by %d frames at most (one row: %d)\n", n, worst, row
        exit (n < 100 || bad > 0)
    }' "$W/probe.txt" || fail "the heard position strayed more than one row from what the server played"
echo "PASS"
