#include "platform/os_process.h"

#include <windows.h>

// A write to a closed pipe only fails on Windows.
void OsProcessStartup() {}

void OsExitProcess(uint32_t exitCode) {
    ExitProcess(exitCode);
}
