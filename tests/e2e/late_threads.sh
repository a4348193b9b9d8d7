#!/bin/sh
# The native program plays through ALSA into a private PulseAudio daemon, without real-time
# priority (as an unprivileged user with no real-time allowance), while each of its threads in turn
# is held back for 300 ms, in several rounds: the way a busy machine may leave a thread waiting.
# The music must go on reaching the sink afterwards: a late output or feeder thread may cost a gap,
# never the rest of the music.
#   late_threads.sh GLASSGARDEN THREAD_HOLD
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 2 ] || { echo "usage: $0 GLASSGARDEN THREAD_HOLD"; exit 2; }
program=$1 hold=$2
hold_ms=300 gap_ms=200 rounds=6
record_seconds=3
# The longest stretch of silence allowed in the recording made after the holds, in frames
# (a sound server under load may insert short gaps).
max_silent_frames=$((44100 / 2))
# Frames that must carry sound, of every 100 in the recording.
min_sounding_percent=80

need_file "$program" "build the glassgarden target"
need_file "$hold" "build the thread_hold target"
need_command pulseaudio pactl parec pacat prlimit chrt timeout od awk
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
    skip "ALSA's pulse plugin is missing (package libasound2-plugins)"

e2e_workdir
pulse_start
# Keeps the idle sink delivering to its monitor.
pacat -p --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 /dev/zero &
E2E_PIDS="$E2E_PIDS $!"

# The program's side: its own home and runtime folders, an ALSA configuration that plays into the
# daemon; as root it runs as the user nobody. Either way it may not use real-time priority.
mkdir -p "$W/client/run"
chmod 700 "$W/client/run"
printf 'pcm.!default { type pulse }\n' >"$W/asound.conf"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$W/client"
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all"
fi
HOME="$W/client" XDG_RUNTIME_DIR="$W/client/run" ALSA_CONFIG_PATH="$W/asound.conf" \
    $as_user prlimit --rtprio=0 "$program" >"$W/stdout" 2>"$W/stderr" &
pid=$!
E2E_PIDS="$E2E_PIDS $pid"
sleep 2
kill -0 $pid 2>/dev/null || { cat "$W/stderr"; fail "the program ended by itself"; }
for task in /proc/$pid/task/*; do
    policy=$(chrt -p "${task##*/}" | sed -n 's/.*scheduling policy: //p')
    [ "$policy" = SCHED_OTHER ] || fail "thread ${task##*/} runs with $policy: the test needs no real-time priority"
done
echo "the program's threads: $(cat /proc/$pid/task/*/comm | tr '\n' ' ')(none real-time)"

"$hold" $pid $hold_ms $gap_ms $rounds || fail "the threads could not be held back"
kill -0 $pid 2>/dev/null || { cat "$W/stderr"; fail "the program ended while its threads were held back"; }

# What reaches the sink now.
timeout -s INT $record_seconds parec -d cap.monitor --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=20 >"$W/after.raw"
kill -0 $pid 2>/dev/null || { cat "$W/stderr"; fail "the program ended"; }
[ -s "$W/stderr" ] && { cat "$W/stderr"; fail "the program wrote to standard error"; }
check_banner "$W/stdout"

od -An -v -td2 -w4 "$W/after.raw" | awk -v max=$max_silent_frames -v min=$min_sounding_percent '
    { if ($1 == 0 && $2 == 0) { run++; if (run > longest) longest = run } else { run = 0; sounding++ } }
    END {
        printf "after the holds: %d frames recorded, %d with sound, longest silence %d frames\n", NR, sounding, longest
        if (NR < 44100) { print "FAIL: the recording is too short"; exit 1 }
        if (longest > max) { print "FAIL: the music stopped reaching the sink"; exit 1 }
        if (sounding * 100 < NR * min) { print "FAIL: too little of the recording carries sound"; exit 1 }
    }'
