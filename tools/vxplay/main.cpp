/*
 * Entry point handing the command line to RunPlay through RunToolMain.
 */
#include "tools/common/tool_command.h"
#include "tools/vxplay/play_command.h"

int main(int argc, char** argv) {
    return RunToolMain(RunPlay, argc, argv);
}
