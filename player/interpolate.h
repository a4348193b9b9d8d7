#pragma once

#include <cstdint>

// Integer linear interpolation between (x0, y0) and (x1, y1) at x, with the division truncating
// toward zero; y0 when both x are equal. The coordinates are 16-bit values, signed or unsigned
// (envelope points are module data and may span the whole range), so their differences fit 32
// bits and their product is formed in 64. The result is taken as 32 bits (callers keep its low 16).
constexpr int32_t Interpolate(int32_t x1, int32_t y1, int32_t x, int32_t x0, int32_t y0) {
    if (x0 == x1) return y0;
    const int64_t offset = int64_t{x - x0} * (y1 - y0) / (x1 - x0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{y0} + offset)));
}
