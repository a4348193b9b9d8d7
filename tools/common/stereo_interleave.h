#pragma once

#include <cstdint>

// Interleaves frames frames of two channels into out (left, right, left, ...), in the host's byte
// order.
void InterleaveStereo16(const int16_t* left, const int16_t* right, uint32_t frames, int16_t* out);
