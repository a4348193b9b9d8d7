#pragma once

#include <cstdint>

// The player ticks at tempo * 2 / 5 Hz, computed in floating point. The single-precision quotient
// of the exact product equals the double-precision quotient rounded to single precision (53 >=
// 2 * 24 + 2 bits, so the double rounding is innocuous), and keeps doubles out of the callers.
inline float TickRate(uint16_t tempo) {
    return static_cast<float>(tempo * 2) / 5.0f;
}
