#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs bytes into a stream that Unpack (memory/unpack.h) restores, given the original size:
// greedy LZ77 matching over the whole input, range-coded with the model of memory/pack_model.h.
std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size);
