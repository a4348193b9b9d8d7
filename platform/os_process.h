#pragma once
#include <cstdint>

// Ends the process at once with the exit code.
[[noreturn]] void OsExitProcess(uint32_t exitCode);
