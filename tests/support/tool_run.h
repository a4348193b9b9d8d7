#pragma once

#include <string>
#include <vector>

#include "tools/common/tool_command.h"

// What a tool's command returned and printed.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Runs command on args with temporary files for its output and messages.
ToolRun RunTool(ToolCommand command, const std::vector<std::string>& args);
