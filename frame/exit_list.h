#pragma once
#include <cstdint>

constexpr uint32_t ExitListCapacity = 64;

using ExitFunction = void (*)();

// Adds function to the exit list: 0 when added or when function is null, 1 when the list is full.
int RegisterExitFunction(ExitFunction function);
// Runs the registered functions in reverse order of registration and empties the list.
void RunExitFunctions();
// Empties the list without running anything.
void ClearExitList();
