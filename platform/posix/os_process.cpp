#include "platform/os_process.h"

#include <signal.h>
#include <unistd.h>

void OsProcessStartup() {
    signal(SIGPIPE, SIG_IGN);
}

// Ends the process at once, like ExitProcess: no static destructors or exit handlers run.
void OsExitProcess(uint32_t exitCode) {
    _exit(static_cast<int>(exitCode));
}
