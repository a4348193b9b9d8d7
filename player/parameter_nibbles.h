#pragma once

#include <cstdint>

// The two halves of a command parameter: x, the high nibble, and y, the low nibble.
constexpr uint8_t HighNibble(uint16_t parameter) {
    return static_cast<uint8_t>((parameter >> 4) & 0x0F);
}
constexpr uint8_t LowNibble(uint16_t parameter) {
    return static_cast<uint8_t>(parameter & 0x0F);
}
