/*
 * Passes argv without the program's name to the command, along with standard output and standard
 * error.
 */
#include "tools/common/tool_command.h"

int RunToolMain(ToolCommand command, int argc, char** argv) {
    return command(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
