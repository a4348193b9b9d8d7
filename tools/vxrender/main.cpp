#include <cstdio>

#include "tools/common/render_command.h"

int main(int argc, char** argv) { return RunRenderCommand(argc, argv, stderr); }
