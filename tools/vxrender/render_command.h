#pragma once

#include <cstdio>
#include <string>
#include <vector>

// vxrender: renders a module (or the program's embedded song) to a 16-bit stereo WAV file at
// 44100 Hz through the audio chain the program plays it with. Messages and the progress bar go
// to err; --help prints the usage on out.
//   vxrender [MODULE] -o OUT.wav [--frames N | --seconds S] [--voices V] [--interpolation 0|1|2]
int RunRender(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
