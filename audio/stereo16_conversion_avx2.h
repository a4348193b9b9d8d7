#pragma once

// The AVX2 version of the conversion of stereo frames into two signed 16-bit regions: eight
// frames per step, the same scaling, clamping and truncation as the plain conversion, so the same
// bits.

#include <cstddef>
#include <cstdint>

// Converts whole blocks of eight frames of buffer (left, right interleaved) into left and right;
// returns the frames done. Only to be called when Avx2Usable(); converts nothing in builds
// without the AVX2 routines.
std::size_t ConvertStereo16BlocksAvx2(const float* buffer, uint8_t* left, uint8_t* right,
                                      std::size_t frames, float gain);
