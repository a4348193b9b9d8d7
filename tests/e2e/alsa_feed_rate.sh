#!/bin/sh
# The native program plays through ALSA's PulseAudio plugin (the usual desktop path) into a private
# PulseAudio daemon. In steady play its threads, the plugin's included, make at most 300 write and
# poll calls a second (counted by strace), and its own threads take under 2 % of a core (their CPU
# times, read while nothing traces them).
#   alsa_feed_rate.sh GLASSGARDEN
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 1 ] || { echo "usage: $0 GLASSGARDEN"; exit 2; }
program=$1
settle_seconds=2 measure_seconds=8
max_calls_per_second=300
max_cpu_percent=2

need_file "$program" "build the glassgarden target"
need_command pulseaudio pactl strace timeout awk getconf
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
    skip "ALSA's pulse plugin is missing (package libasound2-plugins)"

e2e_workdir
pulse_start
printf 'pcm.!default { type pulse }\n' >"$W/asound.conf"
ALSA_CONFIG_PATH="$W/asound.conf" "$program" >"$W/stdout" 2>"$W/stderr" &
pid=$!
E2E_PIDS="$E2E_PIDS $pid"
sleep $settle_seconds
kill -0 $pid 2>/dev/null || { cat "$W/stderr"; fail "the program ended by itself"; }
name=$(cat /proc/$pid/comm)

# User plus system clock ticks of the program's own threads (those named as the program; the
# plugin names its thread after PulseAudio's main loop).
own_ticks() {
    for task in /proc/$pid/task/*; do
        [ "$(cat "$task/comm" 2>/dev/null)" = "$name" ] || continue
        sed 's/.*) //' "$task/stat" 2>/dev/null
    done | awk '{ sum += $12 + $13 } END { print sum + 0 }'
}
start=$(own_ticks)
sleep $measure_seconds
end=$(own_ticks)
cpu=$(awk -v t=$((end - start)) -v hz="$(getconf CLK_TCK)" -v s=$measure_seconds \
    'BEGIN { printf "%.2f", t * 100 / hz / s }')
echo "the program's own threads ($(cat /proc/$pid/task/*/comm | tr '\n' ' ')): $cpu % of a core"

timeout -s INT $measure_seconds strace -f -c -o "$W/strace" -p $pid >/dev/null 2>"$W/strace.log"
grep -q "calls" "$W/strace" 2>/dev/null || { cat "$W/strace.log"; skip "strace cannot trace the program here"; }
calls=$(awk '$NF ~ /^(write|writev|poll|ppoll|select|pselect6|epoll_wait|epoll_pwait)$/ { sum += $4 }
             END { print sum + 0 }' "$W/strace")
rate=$((calls / measure_seconds))
echo "write and poll calls: $calls in $measure_seconds s, $rate a second"
kill -0 $pid 2>/dev/null || { cat "$W/stderr"; fail "the program ended while it was measured"; }

[ $rate -le $max_calls_per_second ] ||
    { cat "$W/strace"; fail "$rate write and poll calls a second (at most $max_calls_per_second)"; }
awk -v c="$cpu" -v m=$max_cpu_percent 'BEGIN { exit !(c < m) }' ||
    fail "the program's own threads take $cpu % of a core (under $max_cpu_percent %)"
