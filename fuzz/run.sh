#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer):
# the module loader, seeded with modules made by the module writer, and the tracker converter
# (vxconvert's readers and mapping), seeded with small XM and MOD files written at run time and,
# when present, the reference songs. Replays the kept regression inputs, then fuzzes the targets
# one after the other, SECONDS seconds in all. Any crash, leak or sanitizer report fails.
#
# usage: fuzz/run.sh [SECONDS] [BUILD_DIR]     (defaults: 60, build-fuzz)
# Needs clang and libclang-rt-14-dev (apt-get install -y clang libclang-rt-14-dev).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${2:-$root/build-fuzz}
cxx=${FUZZ_CXX:-clang++}

mkdir -p "$out/seeds" "$out/corpus"
cd "$root"

flags="-std=c++17 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I$root"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

# Each target gets its share of the time, at least one second.
loader_seconds=$((seconds / 2))
[ "$loader_seconds" -ge 1 ] || loader_seconds=1
convert_seconds=$((seconds - loader_seconds))
[ "$convert_seconds" -ge 1 ] || convert_seconds=1

echo "fuzz: building the seed writers"
$cxx $flags fuzz/make_seeds.cpp tools/common/module_writer.cpp -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds"
if [ -s data/glass_garden.vxm ]; then
    cp data/glass_garden.vxm "$out/seeds/glass_garden.vxm"
fi
mkdir -p "$out/tracker_seeds" "$out/tracker_corpus"
$cxx $flags fuzz/make_tracker_seeds.cpp -o "$out/make_tracker_seeds"
"$out/make_tracker_seeds" "$out/tracker_seeds"
reference=${VX_REF_MODULES:-$root/../shared/ref-modules}
for song in "$reference"/*.xm "$reference"/*.mod; do
    [ -f "$song" ] && cp "$song" "$out/tracker_seeds/"
done

player_sources=$(ls memory/*.cpp platform/*.cpp platform/posix/*.cpp audio/*.cpp player/*.cpp)
echo "fuzz: building the loader target"
# shellcheck disable=SC2086
$cxx $flags $sanitize -fsanitize=fuzzer fuzz/module_loader_fuzz.cpp $player_sources \
    -lpthread -o "$out/module_loader_fuzz"
echo "fuzz: building the converter target"
# shellcheck disable=SC2046,SC2086
$cxx $flags $sanitize -fsanitize=fuzzer fuzz/tracker_convert_fuzz.cpp \
    $(ls tools/convert/*.cpp | grep -v convert_command.cpp) tools/common/module_writer.cpp \
    tools/common/module_summary.cpp tools/common/file_bytes.cpp $player_sources \
    -lpthread -o "$out/tracker_convert_fuzz"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if ls fuzz/regressions/* >/dev/null 2>&1; then
    echo "fuzz: replaying fuzz/regressions"
    "$out/module_loader_fuzz" -runs=1 fuzz/regressions/*
fi
if ls fuzz/tracker_regressions/* >/dev/null 2>&1; then
    echo "fuzz: replaying fuzz/tracker_regressions"
    "$out/tracker_convert_fuzz" -runs=1 fuzz/tracker_regressions/*
fi

echo "fuzz: running the loader for $loader_seconds seconds"
"$out/module_loader_fuzz" -max_total_time="$loader_seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$out/seeds"
echo "fuzz: running the converter for $convert_seconds seconds"
"$out/tracker_convert_fuzz" -max_total_time="$convert_seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/convert-" "$out/tracker_corpus" "$out/tracker_seeds"
echo "fuzz: no findings"
