/*
 * Runs a tool command with two temporary files as its output and message streams, then reads each
 * back. ReadBack rewinds before reading and closes after, so each file is read once. If a file
 * cannot be made, the command is not run and the code is -1.
 */
#include "tests/support/tool_run.h"

#include <cstdio>

namespace {

std::string ReadBack(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

}  // namespace

ToolRun RunTool(ToolCommand command, const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        if (out != nullptr) std::fclose(out);
        if (err != nullptr) std::fclose(err);
        return {-1, "", "cannot create temporary files"};
    }
    ToolRun run;
    run.code = command(args, out, err);
    run.out = ReadBack(out);
    run.err = ReadBack(err);
    return run;
}
