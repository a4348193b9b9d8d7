#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t PanningTableSize = 16;

// Panning of each parameter 0..15 of PanningPosition (command 29): full left to full right.
extern const std::array<int8_t, PanningTableSize> PanningPositionTable;
// Panning of each parameter 0..15 of PanningSignedPosition (command 30): the same values read as a
// signed nibble, so 0..7 run from just right of centre to the right and 8..15 from the left.
extern const std::array<int8_t, PanningTableSize> PanningSignedTable;
