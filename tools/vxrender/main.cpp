/*
 * Entry point handing the command line to RunRender through RunToolMain.
 */
#include "tools/common/tool_command.h"
#include "tools/vxrender/render_command.h"

int main(int argc, char** argv) {
    return RunToolMain(RunRender, argc, argv);
}
