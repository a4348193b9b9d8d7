#!/bin/sh
# Without any audio device the program shows the banner and ends with exit code 0 within 2 s.
# On Linux the same holds for a device that offers only 48 kHz, with no resampling plugin in front
# of it: the music would play 8.8 % fast there.
#   no_device_exit.sh linux GLASSGARDEN
#   no_device_exit.sh wine WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
case "${1:-}" in
  linux) [ $# -eq 2 ] || exit 2; need_file "$2" "build the glassgarden target"; set -- "$2" ;;
  wine) [ $# -eq 4 ] || exit 2; need_file "$3" "build the glassgarden target"; wine_use "$2" "$4"
        echo "running $3 under $loader"; set -- "$loader" "$3" ;;
  *) echo "usage: $0 linux GLASSGARDEN | wine WINE_LOADER GLASSGARDEN.exe PREFIX_PARENT"; exit 2 ;;
esac
need_command timeout

e2e_workdir
# No ALSA device at all, and no sound server to reach.
: >"$W/none.conf"
# A device of stereo 48 kHz only: the a52 plugin fixes the rate, the linear plugin takes 16-bit
# interleaved samples in front of it, and the null plugin swallows the result.
cat >"$W/48k.conf" <<CONF
pcm.!default {
    type linear
    slave { pcm fixed48k; format S32_LE }
}
pcm.fixed48k {
    type a52
    slavepcm swallow
    rate 48000
    channels 2
}
pcm.swallow { type null }
CONF
export PULSE_SERVER="unix:$W/no-such-server" XDG_RUNTIME_DIR="$W"
allowed=$E2E_NO_DEVICE_MS
if [ "${wineserver:-}" ]; then
    # Wine's own start-up is not the program's: a waiting server keeps most of it out of the
    # measurement, and what is left (the time Wine takes to run a program that does nothing) is
    # added to the limit.
    "$wineserver" -p 30
    "$1" cmd /c exit 0 >/dev/null 2>&1
    start=$(now_ms)
    "$1" cmd /c exit 0 >/dev/null 2>&1
    wine_ms=$(($(now_ms) - start))
    allowed=$((allowed + wine_ms))
    echo "Wine runs a program that does nothing in $wine_ms ms; allowing $allowed ms"
fi
configs=none
[ "${wineserver:-}" ] || { ls /usr/lib/*/alsa-lib/libasound_module_pcm_a52.so >/dev/null 2>&1 && configs="none 48k"; }
for config in $configs; do
    export ALSA_CONFIG_PATH="$W/$config.conf"
    start=$(now_ms)
    timeout -s KILL 20 "$@" >"$W/stdout" 2>"$W/stderr"
    rc=$?
    elapsed=$(($(now_ms) - start))
    [ "${wineserver:-}" ] && wine_stop
    [ $rc -eq 0 ] || { cat "$W/stderr"; fail "device $config: exit code $rc instead of 0"; }
    [ -s "$W/stderr" ] && [ -z "${wineserver:-}" ] && { cat "$W/stderr"; fail "the program wrote to standard error"; }
    check_banner "$W/stdout"
    echo "device $config: ended with exit code 0 after $elapsed ms"
    [ $elapsed -le $allowed ] || fail "took longer than $allowed ms"
done
[ "$configs" = none ] && [ -z "${wineserver:-}" ] && skip "ALSA's a52 plugin is missing (package libasound2-plugins): the 48 kHz device was not tried"
exit 0
