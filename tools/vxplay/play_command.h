#pragma once
#include <cstdio>
#include <string>
#include <vector>

// vxplay FILE... [--loop [N]] [--quiet]: plays each song through the sound card in turn.
int RunPlay(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
