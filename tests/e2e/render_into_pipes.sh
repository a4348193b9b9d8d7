#!/bin/sh
# vxrender writing into a pipe and into a FIFO, read by sox: sox takes the stream (a WAV header for
# a stream of unknown length when one pass is rendered, or FLAC) and every sample equals the WAV
# file vxrender writes.
#   render_into_pipes.sh VXRENDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_common.sh"
[ $# -eq 1 ] || { echo "usage: $0 VXRENDER"; exit 2; }
vxrender=$1
flac_seconds=20

need_file "$vxrender" "build the vxrender target"
need_command sox mkfifo cmp head tail
e2e_workdir

"$vxrender" -o "$W/pass.wav" || fail "vxrender cannot write a WAV file"
tail -c +45 "$W/pass.wav" >"$W/expected.raw"
echo "one pass: $(wc -c <"$W/expected.raw") bytes of samples"

# Standard output into a pipe.
"$vxrender" -o - | sox -t wav - -t raw "$W/pipe.raw" || fail "sox could not read the pipe"
cmp "$W/expected.raw" "$W/pipe.raw" || fail "the samples read from the pipe differ"
echo "pipe: sox read every sample"

# A FIFO that sox reads while vxrender writes into it.
mkfifo "$W/fifo"
sox -t wav "$W/fifo" -t raw "$W/fifo.raw" &
reader=$!
"$vxrender" -o "$W/fifo" || fail "vxrender could not write into the FIFO"
wait $reader || fail "sox could not read the FIFO"
cmp "$W/expected.raw" "$W/fifo.raw" || fail "the samples read from the FIFO differ"
echo "FIFO: sox read every sample"

# FLAC into a pipe.
{ "$vxrender" -o - --format flac --seconds $flac_seconds 2>"$W/flac.log"; echo $? >"$W/flac.rc"; } |
    sox -t flac - -t raw "$W/flac.raw" 2>"$W/sox.log"
if grep -q "writes no flac" "$W/flac.log"; then
    echo "this build writes no FLAC"
else
    [ "$(cat "$W/flac.rc")" = 0 ] || { cat "$W/flac.log"; fail "vxrender could not write FLAC into a pipe"; }
    head -c $((flac_seconds * 44100 * 4)) "$W/expected.raw" | cmp - "$W/flac.raw" ||
        { cat "$W/sox.log"; fail "the samples of the FLAC stream differ"; }
    echo "FLAC through a pipe: sox read every sample"
fi
