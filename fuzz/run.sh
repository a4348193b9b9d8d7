#!/bin/sh
# Builds the module loader fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), seeds it with modules made by the module writer, replays the kept
# regression inputs and fuzzes for SECONDS seconds. Any crash, leak or sanitizer report fails.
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

echo "fuzz: building the seed writer"
$cxx $flags fuzz/make_seeds.cpp tools/common/module_writer.cpp -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds"
if [ -s data/glass_garden.vxm ]; then
    cp data/glass_garden.vxm "$out/seeds/glass_garden.vxm"
fi

echo "fuzz: building the loader target"
# shellcheck disable=SC2046
$cxx $flags $sanitize -fsanitize=fuzzer fuzz/module_loader_fuzz.cpp \
    $(ls memory/*.cpp platform/*.cpp platform/posix/*.cpp audio/*.cpp player/*.cpp) \
    -lpthread -o "$out/module_loader_fuzz"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if ls fuzz/regressions/* >/dev/null 2>&1; then
    echo "fuzz: replaying fuzz/regressions"
    "$out/module_loader_fuzz" -runs=1 fuzz/regressions/*
fi

echo "fuzz: running for $seconds seconds"
"$out/module_loader_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$out/seeds"
echo "fuzz: no findings"
