/*
 * Entry point: hands RunConvert to RunToolMain with argc and argv.
 */
#include "tools/common/tool_command.h"
#include "tools/vxconvert/convert_command.h"

int main(int argc, char** argv) {
    return RunToolMain(RunConvert, argc, argv);
}
