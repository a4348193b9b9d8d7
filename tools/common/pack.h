#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs bytes into a stream that Unpack (memory/unpack.h) restores, given the original size: every
// bit arithmetic-coded with the prediction of the model in memory/pack_model.h, then a check of
// the bytes.
std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size);
