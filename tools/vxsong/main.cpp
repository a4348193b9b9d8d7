/*
 * Entry point handing the command line to RunSong through RunToolMain.
 */
#include "tools/common/tool_command.h"
#include "tools/vxsong/song_command.h"

int main(int argc, char** argv) {
    return RunToolMain(RunSong, argc, argv);
}
