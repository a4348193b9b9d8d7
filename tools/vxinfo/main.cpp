/*
 * Entry point handing the command line to RunInfo through RunToolMain.
 */
#include "tools/common/tool_command.h"
#include "tools/vxinfo/info_command.h"

int main(int argc, char** argv) {
    return RunToolMain(RunInfo, argc, argv);
}
