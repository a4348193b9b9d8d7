#pragma once

#include <cstdint>

// The factor that takes the mix buffer to output samples. Voices are summed on a 16-bit scale, so
// the factor divides by the voice count (and by 256 more for 8-bit output) and applies the
// amplification step a: 1 for 0, 4 x a above 0, 1 / (4 x |a|) below 0. Single precision.
// A voice count of 0 counts as 1.
float OutputGain(int8_t amplification, uint16_t bits, uint16_t voices);
