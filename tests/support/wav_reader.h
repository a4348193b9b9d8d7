#pragma once
// Reads 16-bit PCM stereo WAV files (any chunk layout) into two channel vectors.
#include <cstdint>
#include <string>
#include <vector>

bool ReadStereoWav16(const std::string& path, std::vector<int16_t>& left,
                     std::vector<int16_t>& right, uint32_t& rate, std::string& error);
