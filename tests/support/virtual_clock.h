#pragma once

#include <cstdint>

struct CounterSource;

// Replaces the platform clock with a counter that moves only when told to: one count per
// microsecond, so ClockMicroseconds returns exactly the microseconds advanced since installation.
// Restores the previous counter (and re-initialises the clock) when destroyed. One at a time.
class VirtualClock {
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void advance(uint64_t microseconds);
    uint64_t now() const;

private:
    const CounterSource* previous_;
};
