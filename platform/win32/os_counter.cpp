/*
 * Exposes the Windows performance counter as a CounterSource, a pair of functions giving its ticks
 * per second and its current count.
 */
#include "platform/os_counter.h"

#include <windows.h>

namespace {
int64_t Frequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

int64_t Read() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

const CounterSource performanceCounter = {Frequency, Read};
}  // namespace

const CounterSource& OsPerformanceCounter() {
    return performanceCounter;
}
