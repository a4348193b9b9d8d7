#pragma once

#include <cstdint>

// Integer linear interpolation between (x0, y0) and (x1, y1) at x, in signed 32-bit arithmetic
// with the division truncating toward zero; y0 when both x are equal.
constexpr int32_t Interpolate(int32_t x1, int32_t y1, int32_t x, int32_t x0, int32_t y0) {
    if (x0 == x1) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}
