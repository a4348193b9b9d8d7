#pragma once
// A small PE32 image as a linker lays it out, for tests of what is done to exes: 512-byte file
// blocks, 4 KiB pages, headers in the first block, a .text section (one block of 0xc3 bytes at
// 0x1000) and a .bss section (no file data, at 0x2000).
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t MinimalPeHeader = 0x40;  // the "PE\0\0" signature
constexpr uint32_t MinimalPeOptional = MinimalPeHeader + 24;
constexpr uint32_t MinimalPeSections = MinimalPeOptional + 224;

std::vector<uint8_t> MinimalPe();

// Reads a little-endian field of a file.
uint32_t FileU16(const std::vector<uint8_t>& file, size_t at);
uint32_t FileU32(const std::vector<uint8_t>& file, size_t at);

// The image as the Windows loader maps it: SizeOfImage bytes, the headers at 0 and each
// section's file data at its virtual address.
std::vector<uint8_t> MapPeImage(const std::vector<uint8_t>& file);
