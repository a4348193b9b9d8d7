#pragma once
#include <cstdint>

// Whether a play position moving forward by distance bytes (at most size) from from, wrapping at
// size, reaches offset on the way: offset lies in (from, from + distance] around the ring.
constexpr bool PlayPositionPasses(uint32_t from, uint32_t distance, uint32_t offset,
                                  uint32_t size) {
    return size != 0 && (offset + size - from - 1) % size < distance;
}
