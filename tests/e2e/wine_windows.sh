# Sourced by the Windows end-to-end scripts: a Wine loader ("wine" for the 32-bit build,
# /usr/lib/wine/wine64 for the 64-bit one) with a persistent private prefix, and the recording of
# a Windows program's output through the private PulseAudio daemon.
#   wine_use LOADER PREFIX_PARENT   sets $loader, $wineserver, $WINEPREFIX
wine_use() {
    loader=$1
    command -v "$loader" >/dev/null 2>&1 || skip "Wine ($loader) is not installed"
    need_command timeout
    case "$loader" in
      *64) export WINEPREFIX="$2/e2e-wine-prefix-64" ;;
      *) export WINEPREFIX="$2/e2e-wine-prefix-32" WINEARCH=win32 ;;
    esac
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver=$(dirname "$(command -v "$loader")")/wineserver
    [ -x "$wineserver" ] || wineserver=wineserver
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        timeout 300 "$loader" wineboot -i >/dev/null 2>&1
        "$wineserver" -w
    fi
}

# Ends the prefix's Wine processes (they belong to this test's private prefix alone).
wine_stop() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
}

# Starts a keep-alive stream of silence into the private server's null sink (pulse_start), so that
# the idle sink keeps delivering to its monitor; $raw holds parec's and pacat's sample format.
wine_capture_start() {
    raw="--raw --format=s16le --rate=44100 --channels=2 --latency-msec=20"
    pacat -p $raw -d cap /dev/zero >"$W/pacat.log" 2>&1 &
    E2E_PIDS="$E2E_PIDS $!"
}

# Records the null sink's monitor into $W/recorded.raw while the Windows program runs in $W with
# ARGS for at most SECONDS, then ends the prefix's processes. Its exit code is left in $rc, its
# output in $W/stdout and $W/stderr.
#   wine_record SECONDS EXE [ARGS...]
wine_record() {
    seconds=$1
    shift
    nice -n -10 parec -d cap.monitor $raw >"$W/recorded.raw" 2>"$W/parec.log" &
    parec_pid=$!
    E2E_PIDS="$E2E_PIDS $parec_pid"
    # Where allowed, above other work on the machine, so that Wine's mixer keeps the server fed.
    (cd "$W" && timeout -s KILL "$seconds" nice -n -10 "$loader" "$@" \
        </dev/null >"$W/stdout" 2>"$W/stderr")
    rc=$?
    # What the server still holds reaches the monitor.
    sleep 0.5
    kill $parec_pid 2>/dev/null
    wine_stop
}

# Compares the recording with REFERENCE.wav (capture_compare), leaving the verdict in
# $W/compare.log too.
#   wine_compare CAPTURE_COMPARE REFERENCE.wav MIN_SECONDS
wine_compare() {
    [ -s "$W/recorded.raw" ] || { cat "$W/parec.log"; fail "nothing was recorded"; }
    "$1" "$2" "$W/recorded.raw" "$3" >"$W/compare.log"
    status=$?
    cat "$W/compare.log"
    return $status
}

# Runs RECORD (a function that records and compares) and ends the script: passed when it passes.
# When the output thread gets no processor time for half a buffer (a busy machine, 32-bit code
# under emulation), DirectSound plays the old half again before it is refilled. That repeat is the
# machine's timing, not a wrong sample, so such a recording is made once more; any other
# difference fails with MESSAGE at once.
#   wine_record_until_not_starved RECORD MESSAGE
wine_record_until_not_starved() {
    "$1" && exit 0
    grep -q "was played twice" "$W/compare.log" || fail "$2"
    echo "the output thread was starved (a stretch was played twice): recording once more"
    "$1" || fail "$2"
    exit 0
}
