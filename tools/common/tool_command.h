#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A tool's command: args are the command-line arguments after the program's name, out receives
// the tool's results and err its messages. Returns the exit code (tools/common/exit_codes.h).
using ToolCommand = int (*)(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// A tool's main: runs command on the process's arguments, standard output and standard error.
int RunToolMain(ToolCommand command, int argc, char** argv);
