#pragma once

#include <cstdio>
#include <string>
#include <vector>

// vxinfo: the module inspector. Prints the summary of a valid module on out and returns 0,
// prints the loader's reason for rejecting it on out (or that the file cannot be read on err)
// and returns 1, or prints the usage on err and returns 2.
//   vxinfo MODULE
int RunInfo(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
