#include "platform/os_process.h"

#include <windows.h>

void OsExitProcess(uint32_t exitCode) { ExitProcess(exitCode); }
