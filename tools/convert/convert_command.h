#pragma once

#include <cstdio>

// vxconvert: turns a FastTracker 2 (XM) or ProTracker (MOD) song into a VXmu module. With
// --report, what the module cannot express is listed on out. Messages go to err; exit codes as
// the other tools (0 converted, 1 unreadable or malformed input and no output file, 2 usage).
//   vxconvert IN.(xm|mod) -o OUT.vxm [--report]
int RunConvertCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
