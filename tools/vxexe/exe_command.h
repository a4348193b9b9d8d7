#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// vxexe: makes a 32-bit Windows exe that shows a banner and plays SONG for ever, as the program
// does: a copy of stub (the program stub the build made; empty where the build had no Windows
// cross compiler) with the song laid into it, packed. SONG is a VXmu module, or a tracker file
// converted on the way as vxconvert converts it, with its options. The banner is given line by
// line, or read from a file; by default it is the song's title and file name. --extract gives
// back the module an exe made by vxexe carries. What was written goes on out, messages on err;
// exit codes as the other tools (0 done, 1 bad or unreadable input or unwritable output and no
// output file, 2 usage, banner text included).
//   vxexe SONG -o OUT.exe [--banner-line TEXT]... | [--banner FILE] [conversion options]
//   vxexe --extract IN.exe -o OUT.vxm
int RunExe(const std::vector<std::string>& args, const std::vector<uint8_t>& stub, std::FILE* out,
           std::FILE* err);
