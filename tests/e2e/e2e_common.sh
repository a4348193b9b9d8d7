# Shared by the end-to-end scripts (sourced): skipping, failing, a private work directory, a
# private PulseAudio daemon whose null sink paces playback in real time, the banner check and the
# reference render of the embedded song.

# CTest reads this exit code as "skipped" (SKIP_RETURN_CODE).
E2E_SKIP=77
# Seconds of music that must match the reference exactly.
E2E_MIN_SECONDS=5
# How long a program that runs without an audio device may take to print the banner and end.
E2E_NO_DEVICE_MS=2000
E2E_BANNER='"glass garden" / lanternfly
music: orvane
code:  tessellate'

skip() {
    echo "SKIPPED: $*"
    exit $E2E_SKIP
}

fail() {
    echo "FAIL: $*"
    exit 1
}

need_command() {
    for c in "$@"; do
        command -v "$c" >/dev/null 2>&1 || skip "$c is not installed (scripts/install-deps test installs it)"
    done
}

need_file() {
    [ -f "$1" ] || skip "$1 does not exist: $2"
}

# A private work directory $W, removed with everything started in it when the script ends.
e2e_workdir() {
    W=$(mktemp -d "${TMPDIR:-/tmp}/glassgarden-e2e.XXXXXX")
    E2E_PIDS=""
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
}

e2e_cleanup() {
    for pid in $E2E_PIDS; do kill "$pid" 2>/dev/null; done
    for pid in $E2E_PIDS; do wait "$pid" 2>/dev/null; done
    [ -n "${E2E_KEEP:-}" ] && echo "kept $W" || rm -rf "$W"
}

# Starts PulseAudio on a socket of its own with one null sink "cap"; norewinds keeps the first
# blocking write from stalling. Exports what clients need to find it. The socket lies in a folder
# of its own that other users may reach, so that a client may run as another user.
pulse_start() {
    mkdir -p "$W/run" "$W/home" "$W/sock"
    chmod 700 "$W/run"
    chmod 755 "$W" "$W/sock"
    export XDG_RUNTIME_DIR="$W/run" HOME="$W/home" PULSE_SERVER="unix:$W/sock/pa.sock"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$W/sock/pa.sock" \
        -L "module-null-sink sink_name=cap format=s16le rate=44100 channels=2 norewinds=1" \
        >"$W/pulseaudio.log" 2>&1 &
    E2E_PIDS="$E2E_PIDS $!"
    i=0
    until pactl info >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -le 100 ] || { cat "$W/pulseaudio.log"; fail "the private PulseAudio daemon did not come up"; }
        sleep 0.1
    done
}

# Writes $W/asound.conf: ALSA's default device hands everything to the private PulseAudio server
# and keeps a copy of exactly what the program wrote in $W/played.raw.
alsa_capture_config() {
    cat >"$W/asound.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type pulse }
    file "$W/played.raw"
    format raw
}
CONF
}

# The offline render of the embedded song, seconds long, into $W/reference.wav, with the voice
# pool the program uses. Skips when the build embeds no song.
render_reference() {
    if ! "$1" -o "$W/reference.wav" --seconds "$2" --voices 8 >"$W/vxrender.log" 2>&1; then
        cat "$W/vxrender.log"
        skip "vxrender cannot render the embedded song (is data/glass_garden.vxm missing from this build?)"
    fi
}

# The file holds exactly the 60-byte banner: three lines, each ended by a line feed.
check_banner() {
    bytes=$(wc -c <"$1")
    [ "$bytes" -eq 60 ] || { od -c "$1" | head; fail "the program wrote $bytes bytes instead of the 60-byte banner"; }
    [ "$(cat "$1")" = "$E2E_BANNER" ] || { od -c "$1"; fail "the banner differs"; }
    echo "banner: 60 bytes, three lines as expected"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# vxsong's source of a 7.68 s song: two 32-row passes of one pattern at speed 6, tempo 125: notes on every other beat whose tones
# ring into the next, so that the song sounds to its last frame and a cut end shows.
short_song() {
    cat <<'SONG'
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
}
