#pragma once
// Impulse Tracker's compressed sample data (IT 2.14, and IT 2.15 with its second delta stage):
// blocks of a 16-bit byte count and a bit stream whose values change their own bit width. Every
// read stays inside its block and every write inside the frames asked for; a fault throws
// FormatError naming its offset.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ItCompression {
    bool sixteenBit = false;
    bool it215 = false;  // values are second differences
};

// Decodes `frames` values of one channel from the blocks at data[offset], appending them to out
// (8-bit values as -128..127). Returns the offset after the last block read.
size_t DecompressItSample(const uint8_t* data, size_t size, size_t offset, uint32_t frames,
                          ItCompression kind, std::vector<int16_t>& out);
