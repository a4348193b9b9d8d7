#pragma once

#include <cstdio>
#include <string>
#include <vector>

// vxconvert: turns a FastTracker 2 (XM) or ProTracker (MOD) song into a VXmu module. With
// --report, what the module cannot express is listed on out, with how much of the song it
// touches; --stereo-separation sets how far a MOD's channels are panned (100 = hard left and
// right). Messages go to err; exit codes as the other tools (0 converted, 1 unreadable or
// malformed input and no output file, 2 usage).
//   vxconvert IN.(xm|s3m|it|mod) -o OUT.vxm [--stereo-separation PERCENT] [--report]
int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
