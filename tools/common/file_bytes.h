#pragma once

#include <string>
#include <vector>
#include <cstdint>

// Reads a whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// Writes bytes to path through a temporary file beside it and a rename, so a failed write leaves
// no partial file; false with a message in error.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
