#pragma once

#include <cstdint>

// The player ticks at tempo * 2 / 5 Hz, computed in floating point.
inline float TickRate(uint16_t tempo) {
    return static_cast<float>(tempo * 2.0 / 5.0);
}
