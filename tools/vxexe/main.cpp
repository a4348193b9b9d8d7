/*
 * Entry point: runs RunExe through RunToolMain, giving it a copy of the built-in ExeStub bytes as
 * the stub.
 */
#include "tools/common/tool_command.h"
#include "tools/exe/exe_stub.h"
#include "tools/vxexe/exe_command.h"

int main(int argc, char** argv) {
    return RunToolMain(
        [](const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
            return RunExe(args, std::vector<uint8_t>(ExeStub, ExeStub + ExeStubSize), out, err);
        },
        argc, argv);
}
