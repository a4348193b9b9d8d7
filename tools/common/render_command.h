#pragma once

#include <cstdio>

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // the module was rejected or a file could not be read or written
constexpr int ExitUsage = 2;    // the command line is wrong; the usage line follows the message

// vxrender: renders a module (or the program's embedded song) to a 16-bit stereo WAV file at
// 44100 Hz through the sound-system chain the program plays it with. Messages go to err.
//   vxrender [MODULE] -o OUT.wav [--frames N | --seconds S] [--voices V] [--interpolation 0|1|2]
int RunRenderCommand(int argc, const char* const* argv, std::FILE* err);
