#pragma once
#include <cstddef>
#include <cstdint>

// The checksum Windows keeps in a PE file's optional header: the file's 16-bit little-endian
// words summed with the carries folded back in, the checksum field itself (four bytes at
// checksumOffset) counted as zero, plus the file's length.
uint32_t PeChecksum(const uint8_t* file, size_t size, size_t checksumOffset);
