#pragma once

#include <cstdio>

#include "tools/common/exit_codes.h"

// vxrender: renders a module (or the program's embedded song) to a 16-bit stereo WAV file at
// 44100 Hz through the sound-system chain the program plays it with. Messages go to err.
//   vxrender [MODULE] -o OUT.wav [--frames N | --seconds S] [--voices V] [--interpolation 0|1|2]
int RunRenderCommand(int argc, const char* const* argv, std::FILE* err);
