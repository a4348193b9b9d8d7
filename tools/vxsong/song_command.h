#pragma once

#include <cstdio>
#include <string>
#include <vector>

// vxsong: compiles a song source (settings, synthesised instruments, patterns, order list) into
// a module image, written through a temporary file so that a failed run leaves none. Prints the
// module's size on out and messages on err; exit codes as the other tools (0 compiled, 1
// unreadable or malformed source or an unwritable output, 2 usage).
//   vxsong SONG.vxs -o SONG.vxm
int RunSong(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
