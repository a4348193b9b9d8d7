#pragma once
// The high-resolution time base: whole milliseconds and microseconds since ClockInit.
#include <cstdint>

#include "platform/os_counter.h"

struct Clock {
    int64_t frequency;     // counts per second
    float microsPerCount;  // 1000000 / frequency
    float millisPerCount;  // 1000 / frequency
    int64_t start;         // counter value at ClockInit
};

const Clock& GetClock();
// Reads the frequency, precomputes the factors and fixes the time origin.
void ClockInit();
int64_t ClockCounter();
uint32_t ClockMilliseconds();
uint64_t ClockMicroseconds();
// Makes the clock read source (null restores the performance counter); returns the previous one.
// Takes effect at the next ClockInit for the frequency, at once for readings.
const CounterSource* ClockUseCounter(const CounterSource* source);
