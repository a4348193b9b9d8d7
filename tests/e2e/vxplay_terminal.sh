#!/bin/sh
# vxplay in a terminal (tmux) against a private PulseAudio daemon, its ALSA output teed into a raw
# file: what it plays equals vxrender's render; space pauses (nothing more reaches the server, the
# position holds and names the row of the last frame played) and resumes at the same frame; the
# right arrow goes on at the next order's first row; q ends it at once with exit code 0; a file
# that fails to load is reported and makes the exit code 1; a short song is played to its last
# frame and no further, and vxplay then ends by itself with exit code 0; without an audio device
# it says so and exits 1.
#   vxplay_terminal.sh VXPLAY VXRENDER CAPTURE_COMPARE SONG.vxm VXSONG
# The song must play at speed 6, tempo 110 (6012 frames a row) with 64-row patterns.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 5 ] || { echo "usage: $0 VXPLAY VXRENDER CAPTURE_COMPARE SONG.vxm VXSONG"; exit 2; }
vxplay=$1 vxrender=$2 compare=$3 song=$4 vxsong=$5
row_frames=6012
order_frames=$((64 * row_frames))

need_file "$vxplay" "build the vxplay target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_file "$vxsong" "build the vxsong target"
need_command pulseaudio pactl pacat parec tmux timeout
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
    skip "ALSA's pulse plugin is missing (package libasound2-plugins)"

e2e_workdir
"$vxrender" "$song" -o "$W/reference.wav" --seconds 30 >/dev/null 2>&1 || fail "vxrender failed"
pulse_start
alsa_capture_config
export ALSA_CONFIG_PATH="$W/asound.conf"
tmux_socket="vxplay-e2e-$$"
E2E_PIDS=""
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null; e2e_cleanup' EXIT

# Starts vxplay with the given arguments in a fresh terminal; its exit code goes to $W/rc.
runs=0
start_vxplay() {
    rm -f "$W/rc" "$W/played.raw"
    tmux -L "$tmux_socket" kill-server 2>/dev/null
    runs=$((runs + 1))
    tmux_socket="vxplay-e2e-$$-$runs"
    tmux -L "$tmux_socket" new-session -d -x 200 -y 5 \
        "'$vxplay' $*; echo \$? >'$W/rc.tmp'; mv '$W/rc.tmp' '$W/rc'; sleep 600"
}
key() { tmux -L "$tmux_socket" send-keys "$1"; }
status() { tmux -L "$tmux_socket" capture-pane -p | head -1; }
# Order and row of the status line: "ORDER ROW" ("none none" without one).
position() {
    p=$(status | sed -n 's/.*order \([0-9]*\)\/[0-9]* pattern [0-9]* row \([0-9]*\).*/\1 \2/p')
    echo "${p:-none none}"
}
captured_frames() { echo $(($(stat -c %s "$W/played.raw" 2>/dev/null || echo 0) / 4)); }
# Waits up to $1 tenths of a second for vxplay to end; prints the tenths it took.
wait_exit() {
    i=0
    while [ ! -f "$W/rc" ] && [ $i -lt "$1" ]; do sleep 0.1; i=$((i + 1)); done
    echo $i
}

echo "-- play, pause, resume, quit"
# What the server plays, recorded from its monitor; a stream of zeros keeps the idle sink delivering.
pacat -p --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 /dev/zero &
E2E_PIDS="$E2E_PIDS $!"
parec -d cap.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$W/monitor.raw" &
recorder=$!
E2E_PIDS="$E2E_PIDS $recorder"
sleep 0.5
start_vxplay "'$song'"
sleep 3
key Space
sleep 1.5 # the rings and the server's buffer play out
paused_frames=$(captured_frames)
paused_position=$(position)
sleep 1
kill $recorder
case "$(status)" in *"[paused]"*) ;; *) fail "the status line does not show the pause: $(status)" ;; esac
[ "$(captured_frames)" -eq "$paused_frames" ] ||
    fail "audio kept reaching the server while paused ($paused_frames, then $(captured_frames) frames)"
[ "$(position)" = "$paused_position" ] || fail "the position moved while paused: $paused_position, then $(position)"
key Space
sleep 3
key q
tenths=$(wait_exit 20)
[ -f "$W/rc" ] || fail "q did not end vxplay within 2 s"
[ "$(cat "$W/rc")" = 0 ] || fail "q ended vxplay with exit code $(cat "$W/rc")"
echo "q ended vxplay within $tenths tenths of a second, exit code 0"
# The capture, with the pause in it, must be the reference without a gap.
"$compare" "$W/reference.wav" "$W/played.raw" $E2E_MIN_SECONDS || fail "the capture differs from vxrender"

# The server's recording up to the pause: the reference exactly, then silence; the position heard
# while paused must name the row of the last song frame the server played.
"$compare" "$W/reference.wav" "$W/monitor.raw" 2 >"$W/monitor.log" || { cat "$W/monitor.log"; fail "the server played other audio than vxrender's"; }
cat "$W/monitor.log"
played=$(sed -n 's/^matched \([0-9.]*\) s of the reference.*/\1/p' "$W/monitor.log" | awk '{ printf "%d", $1 * 44100 }')
silence=$(sed -n 's/^capture: \([0-9.]*\) s, sound from [0-9.]* s to \([0-9.]*\) s.*/\1 \2/p' "$W/monitor.log" | awk '{ printf "%d", ($1 - $2) * 1000 }')
[ "$silence" -ge 800 ] || fail "the server played sound until $silence ms before the recording ended, in the pause"
expected_order=$((played / order_frames))
expected_row=$(((played % order_frames) / row_frames))
set -- $paused_position
echo "the server played $played song frames (order $expected_order row $expected_row) and then $silence ms of silence; the status line named order $1 row $2"
heard_rows=$(($1 * 64 + $2))
played_rows=$((expected_order * 64 + expected_row))
[ $((heard_rows - played_rows)) -le 1 ] && [ $((played_rows - heard_rows)) -le 1 ] ||
    fail "the status line names order $1 row $2, the server played up to order $expected_order row $expected_row"

echo "-- the next-order key"
start_vxplay "'$song'"
sleep 2
set -- $(position)
old_order=$1
key Right
i=0
while [ $i -lt 40 ]; do
    set -- $(position)
    [ "$1" != "$old_order" ] && break
    sleep 0.05
    i=$((i + 1))
done
echo "before the key: order $old_order; first position after it: order $1 row $2"
[ "$1" = $((old_order + 1)) ] && [ "$2" -le 1 ] ||
    fail "the next-order key went from order $old_order to order $1 row $2"
key q
wait_exit 20 >/dev/null

echo "-- a file that fails to load"
printf 'no song' >"$W/bad.vxm"
start_vxplay --quiet "'$W/bad.vxm'" "'$song'" "2>'$W/stderr'"
sleep 1
key q
wait_exit 20 >/dev/null
grep -q "bad.vxm" "$W/stderr" || fail "the bad file was not reported: $(cat "$W/stderr")"
[ "$(cat "$W/rc")" = 1 ] || fail "exit code $(cat "$W/rc") instead of 1 after a file failed to load"
echo "bad file reported ($(cat "$W/stderr")), exit code 1"

echo "-- a song played to its end"
short_song >"$W/short.vxs"
"$vxsong" "$W/short.vxs" -o "$W/short.vxm" >/dev/null 2>&1 || fail "vxsong failed"
"$vxrender" "$W/short.vxm" -o "$W/short.wav" >/dev/null 2>&1 || fail "vxrender failed"
parec -d cap.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$W/end.raw" &
recorder=$!
E2E_PIDS="$E2E_PIDS $recorder"
sleep 0.5
timeout 30 "$vxplay" --quiet "$W/short.vxm" </dev/null >/dev/null 2>"$W/stderr"
rc=$?
sleep 0.5
kill $recorder
[ $rc -eq 0 ] || fail "vxplay ended the song with exit code $rc: $(cat "$W/stderr")"
"$compare" "$W/short.wav" "$W/end.raw" all >"$W/end.log" ||
    { cat "$W/end.log"; fail "the server did not play the whole song as vxrender renders it"; }
cat "$W/end.log"
! grep -q "^note: the reference ended" "$W/end.log" || fail "vxplay played on after the song's end"

echo "-- no audio device"
: >"$W/none.conf"
ALSA_CONFIG_PATH="$W/none.conf" PULSE_SERVER="unix:$W/no-such-server" timeout 10 "$vxplay" "$song" </dev/null >/dev/null 2>"$W/stderr"
rc=$?
[ $rc -eq 1 ] || fail "exit code $rc without an audio device"
grep -q "no audio device" "$W/stderr" || fail "no message about the device: $(cat "$W/stderr")"
echo "without a device: $(cat "$W/stderr"), exit code 1"
echo "-- wrong command lines"
for args in "" "--loop=0 '$song'" "--volume 3 '$song'"; do
    eval "\"\$vxplay\" $args" </dev/null >/dev/null 2>"$W/stderr"
    rc=$?
    [ $rc -eq 2 ] && grep -q "^usage: vxplay" "$W/stderr" || fail "vxplay $args: exit code $rc, $(cat "$W/stderr")"
done
echo "wrong command lines: usage and exit code 2"
echo "PASS"
