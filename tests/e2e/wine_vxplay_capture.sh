#!/bin/sh
# The Windows vxplay plays a short song once through under Wine and ends by itself with exit code
# 0; DirectSound hands it to a private PulseAudio daemon whose null sink's monitor is recorded with
# parec (a keep-alive stream of silence keeps the idle sink delivering). The recording must equal
# vxrender's render of the whole song, apart from silence the server inserts where it ran dry and
# the song's last few hundredths of a second: vxplay ends when DirectSound's play cursor has passed
# the song's end, and the frames Wine and the server still queue behind the cursor (16 to 38 ms
# measured) are dropped when it closes the device.
#   wine_vxplay_capture.sh WINE_LOADER VXPLAY.exe PREFIX_PARENT VXSONG VXRENDER CAPTURE_COMPARE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
. "$here/wine_windows.sh"
usage="$0 WINE_LOADER VXPLAY.exe PREFIX_PARENT VXSONG VXRENDER CAPTURE_COMPARE"
[ $# -eq 6 ] || { echo "usage: $usage"; exit 2; }
exe=$2 vxsong=$4 vxrender=$5 compare=$6
# Wine takes a few seconds to start under emulation; the song lasts 7.68 s, of which all but the
# dropped end must match.
play_seconds=90
min_seconds=7.6

need_file "$exe" "build the vxplay target"
need_file "$vxsong" "build the vxsong target"
need_file "$vxrender" "build the vxrender target"
need_file "$compare" "build the capture_compare target"
need_command pulseaudio pactl parec pacat
wine_use "$1" "$3"
echo "running $exe under $loader"

e2e_workdir
# Two 32-row passes of one pattern at speed 6, tempo 125: notes on every other beat whose tones
# ring into the next, so that the song sounds to its last frame and a cut end shows.
cat >"$W/short.vxs" <<'SONG'
song
  title "short"
  speed 6
  tempo 125
  channels 2
  rows 32
end

instrument 01 "tone"
  sample tone note=C-5 period=32 length=0.6
    sine
  end
end

track up
  0-28/4 C-5 01
end

track down
  2-30/4 G-4 01
end

pattern P
  1 up
  2 down
end

order P P
SONG
"$vxsong" "$W/short.vxs" -o "$W/short.vxm" >"$W/vxsong.log" 2>&1 ||
    { cat "$W/vxsong.log"; fail "vxsong failed"; }
"$vxrender" "$W/short.vxm" -o "$W/reference.wav" >"$W/vxrender.log" 2>&1 ||
    { cat "$W/vxrender.log"; fail "vxrender failed"; }
pulse_start
raw="--raw --format=s16le --rate=44100 --channels=2 --latency-msec=20"
pacat -p $raw -d cap /dev/zero >"$W/pacat.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
# One recording of vxplay playing the song, compared with the whole reference; the verdict is also
# left in $W/compare.log. The song is named relative to $W, a path Wine passes on unchanged.
record_and_compare() {
    nice -n -10 parec -d cap.monitor $raw >"$W/recorded.raw" 2>"$W/parec.log" &
    parec_pid=$!
    E2E_PIDS="$E2E_PIDS $parec_pid"
    # Where allowed, above other work on the machine, so that Wine's mixer keeps the server fed.
    (cd "$W" && timeout -s KILL $play_seconds nice -n -10 "$loader" "$exe" short.vxm --quiet \
        </dev/null >"$W/stdout" 2>"$W/stderr")
    rc=$?
    # What the server still holds reaches the monitor.
    sleep 0.5
    kill $parec_pid 2>/dev/null
    wine_stop
    [ $rc -eq 0 ] ||
        { cat "$W/stdout" "$W/stderr"; fail "vxplay ended with exit code $rc, not by itself with 0"; }
    [ ! -s "$W/stdout" ] || { cat "$W/stdout"; fail "vxplay --quiet wrote to standard output"; }
    [ -s "$W/recorded.raw" ] || { cat "$W/parec.log"; fail "nothing was recorded"; }
    "$compare" "$W/reference.wav" "$W/recorded.raw" $min_seconds >"$W/compare.log"
    status=$?
    cat "$W/compare.log"
    return $status
}

differs="the recording differs from vxrender's render of the whole song"
record_and_compare && exit 0
# A starved output thread makes DirectSound play the old half of its buffer again: the machine's
# timing, not a wrong sample, so such a recording is made once more; any other difference fails.
grep -q "was played twice" "$W/compare.log" || fail "$differs"
echo "the output thread was starved (a stretch was played twice): recording once more"
record_and_compare || fail "$differs"
