/*
 * Counts CLOCK_MONOTONIC nanoseconds, which never step back, so the reported frequency is a fixed
 * 10^9 per second.
 */
#include "platform/os_counter.h"

#include <time.h>

namespace {
int64_t Frequency() {
    return 1000000000;
}

int64_t Read() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const CounterSource monotonicCounter = {Frequency, Read};
}  // namespace

const CounterSource& OsPerformanceCounter() {
    return monotonicCounter;
}
