#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The canonical 44-byte header of a 16-bit PCM WAV file whose data chunk holds dataBytes bytes;
// a size beyond a WAV file's sets the RIFF size to 0xFFFFFFFF as well (a stream of unknown
// length).
constexpr size_t WavHeaderSize = 44;
std::array<uint8_t, WavHeaderSize> WavHeader16(uint32_t dataBytes, uint16_t channels,
                                               uint32_t sampleRate);

// The canonical 44-byte-header PCM WAV form of 16-bit samples, interleaved by channel.
std::vector<uint8_t> WavBytes16(const std::vector<int16_t>& interleaved, uint16_t channels,
                                uint32_t sampleRate);

// Interleaves two channels of equal length (left, right, left, ...).
std::vector<int16_t> Interleave(const std::vector<int16_t>& left,
                                const std::vector<int16_t>& right);
