#!/bin/sh
# The program's standard output is a pipe whose reader has already gone (`glassgarden | true`):
# writing the banner fails, and the program goes on as usual. With a device it plays on until it
# is ended from outside; without one it ends with exit code 0.
#   closed_stdout.sh GLASSGARDEN
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 1 ] || { echo "usage: $0 GLASSGARDEN"; exit 2; }
program=$1
play_seconds=2

need_file "$program" "build the glassgarden target"
need_command timeout

e2e_workdir
# An ALSA device that takes what it is given as fast as it can, and none at all.
cat >"$W/device.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type null }
    file "$W/played.raw"
    format raw
}
CONF
: >"$W/none.conf"
export PULSE_SERVER="unix:$W/no-such-server" XDG_RUNTIME_DIR="$W"

# config, expected exit code (124: still playing when timeout ended it)
for run in "device.conf 124" "none.conf 0"; do
    set -- $run
    # The reader ends at once; the program starts writing only after it has gone.
    { sleep 0.3; ALSA_CONFIG_PATH="$W/$1" timeout -s TERM $play_seconds "$program" 2>"$W/stderr"; echo $? >"$W/rc"; } | true
    rc=$(cat "$W/rc")
    [ "$rc" -eq "$2" ] || { cat "$W/stderr"; fail "with $1 and a closed standard output: exit code $rc instead of $2"; }
    [ -s "$W/stderr" ] && { cat "$W/stderr"; fail "the program wrote to standard error"; }
    echo "with $1 and a closed standard output: exit code $rc as expected"
done
[ -s "$W/played.raw" ] || fail "nothing was written to ALSA"
