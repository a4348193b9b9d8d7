/*
 * Keeps up to ExitListCapacity exit functions as a stack: registering pushes, RunExitFunctions
 * pops and calls them newest first, and ClearExitList drops them unrun.
 */
#include "frame/exit_list.h"

namespace {
ExitFunction exitFunctions[ExitListCapacity];
uint32_t exitCount = 0;
}  // namespace

int RegisterExitFunction(ExitFunction function) {
    if (function == nullptr) return 0;
    if (exitCount == ExitListCapacity) return 1;
    exitFunctions[exitCount++] = function;
    return 0;
}

void RunExitFunctions() {
    while (exitCount > 0) exitFunctions[--exitCount]();
}

void ClearExitList() {
    exitCount = 0;
}
