#pragma once
// The high-resolution performance counter.
#include <cstdint>

struct CounterSource {
    int64_t (*frequency)();  // counts per second
    int64_t (*read)();       // current count
};

// The platform's performance counter.
const CounterSource& OsPerformanceCounter();
