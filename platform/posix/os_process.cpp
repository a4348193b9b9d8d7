#include "platform/os_process.h"

#include <unistd.h>

// Ends the process at once, like ExitProcess: no static destructors or exit handlers run.
void OsExitProcess(uint32_t exitCode) { _exit(static_cast<int>(exitCode)); }
