#!/bin/sh
# Builds the fuzz targets with clang through CMake (VX_FUZZ: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them:
#   module_loader_fuzz     the module loader, seeded with modules made by the module writer
#   module_playback_fuzz   modules that load are played through the sound chain, same seeds
#   tracker_convert_fuzz   vxconvert's readers and mapping, seeded with small XM, S3M, MOD and
#                          IT files written at run time and, when present, the reference songs
#                          (of the IT songs their headers)
#   unpack_fuzz            Unpack on damaged streams and the packer's round trip, seeded with the
#                          loader's seed modules, raw and packed
# First replays the kept regression inputs (fuzz/regressions/TARGET/), then fuzzes.
#
# usage: fuzz/run.sh [SECONDS] [BUILD_DIR]          the targets one after the other, SECONDS in all
#                                                   (default 60; CI's short run); stops at the
#                                                   first finding
#        fuzz/run.sh --long [SECONDS] [BUILD_DIR]   rounds of ten minutes per target until SECONDS
#                                                   (default 7200) have passed; a finding is kept
#                                                   and the run goes on; a summary of executions,
#                                                   coverage and findings at the end
# BUILD_DIR defaults to build-fuzz; its corpus/ keeps what the runs found, findings/ what failed and
# logs/ each run's output. VX_FUZZ_SLICE sets the seconds per target and round of the long run.
# With VX_FUZZ_PREBUILT=1 the build is skipped and BUILD_DIR's programs are used as they are.
# Needs clang and libclang-rt-14-dev (scripts/install-deps installs them).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
long=0
if [ "${1:-}" = "--long" ]; then
    long=1
    shift
fi
if [ "$long" = 1 ]; then seconds=${1:-7200}; else seconds=${1:-60}; fi
out=${2:-$root/build-fuzz}
targets="module_loader_fuzz module_playback_fuzz tracker_convert_fuzz unpack_fuzz"
cd "$root"

if [ "${VX_FUZZ_PREBUILT:-0}" != 1 ]; then
    echo "fuzz: building the targets in $out"
    launcher=
    command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    cmake -S . -B "$out" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVX_FUZZ=ON -DVX_TESTS=OFF $launcher >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$out" -j"$(nproc)" --target $targets make_seeds make_tracker_seeds make_unpack_seeds

    echo "fuzz: writing the seeds"
    rm -rf "$out/seeds" "$out/tracker_seeds" "$out/unpack_seeds"
    mkdir -p "$out/seeds" "$out/tracker_seeds" "$out/unpack_seeds"
    "$out/bin/make_seeds" "$out/seeds"
    if [ -s data/glass_garden.vxm ]; then
        cp data/glass_garden.vxm "$out/seeds/glass_garden.vxm"
    fi
    reference=${VX_REF_MODULES:-$root/../shared/ref-modules}
    "$out/bin/make_tracker_seeds" "$out/tracker_seeds" "$reference"
    for song in "$reference"/*.xm "$reference"/*.s3m "$reference"/*.mod; do
        if [ -f "$song" ]; then cp "$song" "$out/tracker_seeds/"; fi
    done
    "$out/bin/make_unpack_seeds" "$out/unpack_seeds" "$out/seeds"/*
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

seeds_of() {
    case "$1" in
        tracker_convert_fuzz) echo "$out/tracker_seeds" ;;
        unpack_fuzz) echo "$out/unpack_seeds" ;;
        *) echo "$out/seeds" ;;
    esac
}

for target in $targets; do
    if ls "fuzz/regressions/$target"/* >/dev/null 2>&1; then
        echo "fuzz: replaying fuzz/regressions/$target"
        "$out/bin/$target" -runs=1 "fuzz/regressions/$target"/*
    fi
done

# fuzz TARGET SECONDS LOG: one libFuzzer run on the target's corpus and seeds; its output goes to
# LOG and the terminal. Fails when the run found something.
fuzz() {
    mkdir -p "$out/corpus/$1" "$out/findings"
    "$out/bin/$1" -max_total_time="$2" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$1-" "$out/corpus/$1" "$(seeds_of "$1")" 2>&1 | tee "$3"
    # The pipeline's status is tee's: the run passed when libFuzzer printed its final statistics
    # without a crash, leak, timeout or sanitizer report.
    ! grep -q -E '^==[0-9]+==ERROR|^SUMMARY: |runtime error:|Test unit written to' "$3" &&
        grep -q '^stat::number_of_executed_units' "$3"
}

# Sets execs, cov and ft from one run's log: its executions, and the last cov: and ft: libFuzzer
# reported.
figures() {
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n 1)
    last=$(grep -E '^#[0-9]+.*cov: [0-9]+' "$1" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
    execs=${execs:-0}
}

mkdir -p "$out/logs"
if [ "$long" = 0 ]; then
    # Each target gets its share of the time, at least one second.
    share=$((seconds / 4))
    [ "$share" -ge 1 ] || share=1
    for target in $targets; do
        echo "fuzz: running $target for $share seconds"
        fuzz "$target" "$share" "$out/logs/$target.log" || { echo "fuzz: $target found a fault"; exit 1; }
    done
    echo "fuzz: no findings"
    exit 0
fi

slice=${VX_FUZZ_SLICE:-600}
start=$(date +%s)
round=0
findings=0
total=0
echo "fuzz: long run of $seconds seconds, $slice seconds per target and round, started $(date -u '+%F %T') UTC"
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    round=$((round + 1))
    for target in $targets; do
        left=$((seconds - ($(date +%s) - start)))
        [ "$left" -ge 1 ] || break
        [ "$left" -lt "$slice" ] && run=$left || run=$slice
        log="$out/logs/$target-round$round.log"
        if fuzz "$target" "$run" "$log" >/dev/null; then result=clean; else result=FINDING; findings=$((findings + 1)); fi
        figures "$log"
        total=$((total + execs))
        echo "fuzz: round $round $target: ${run}s, $execs executions, cov: ${cov:-0} ft: ${ft:-0}, $result ($(date -u '+%T') UTC)"
    done
done
echo "fuzz: long run done: $total executions in all, $findings runs with findings (see $out/findings)"
[ "$findings" = 0 ]
