#include <cstdio>

#include "tools/convert/convert_command.h"

int main(int argc, char** argv) { return RunConvertCommand(argc, argv, stdout, stderr); }
