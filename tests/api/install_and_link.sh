#!/bin/sh
# The library installs with cmake --install into a prefix of its own, and a C program that uses it
# builds against that prefix both through find_package(GlassGarden) and through pkg-config; each
# build of the render example writes the same bytes as vxrender.
# Usage: install_and_link.sh CMAKE BUILD_DIR SOURCE_DIR VXRENDER
set -eu
cmake=$1 build=$2 source=$3 vxrender=$4
command -v pkg-config >/dev/null 2>&1 || { echo "SKIPPED: pkg-config is not installed"; exit 77; }
W=$(mktemp -d "${TMPDIR:-/tmp}/glassgarden-install.XXXXXX")
trap 'rm -rf "$W"' EXIT

"$cmake" --install "$build" --prefix "$W/prefix" >/dev/null
song="$source/data/glass_garden.vxm"
"$vxrender" "$song" -o "$W/vxrender.wav" --seconds 3 2>/dev/null

mkdir "$W/project"
cat >"$W/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(uses_glassgarden C)
find_package(GlassGarden REQUIRED)
add_executable(render_to_wav "$source/examples/render_to_wav.c")
target_link_libraries(render_to_wav PRIVATE GlassGarden::glassgarden m)
CMAKE
"$cmake" -S "$W/project" -B "$W/project/build" -DCMAKE_PREFIX_PATH="$W/prefix" >/dev/null
"$cmake" --build "$W/project/build" >/dev/null
"$W/project/build/render_to_wav" "$song" "$W/find_package.wav" 3
cmp "$W/find_package.wav" "$W/vxrender.wav"
echo "find_package(GlassGarden): builds, same bytes as vxrender"

PKG_CONFIG_PATH="$W/prefix/lib/pkgconfig" pkg-config --exists glassgarden
cc -std=c99 -o "$W/render_to_wav" "$source/examples/render_to_wav.c" \
    $(PKG_CONFIG_PATH="$W/prefix/lib/pkgconfig" pkg-config --cflags --libs glassgarden)
"$W/render_to_wav" "$song" "$W/pkg_config.wav" 3
cmp "$W/pkg_config.wav" "$W/vxrender.wav"
echo "pkg-config glassgarden: builds, same bytes as vxrender"
