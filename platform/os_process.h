#pragma once
#include <cstdint>

// Prepares the process before anything else runs: output to a pipe whose reader has gone fails
// like any other write instead of ending the process (POSIX's SIGPIPE is ignored).
void OsProcessStartup();
// Ends the process at once with the exit code.
[[noreturn]] void OsExitProcess(uint32_t exitCode);
