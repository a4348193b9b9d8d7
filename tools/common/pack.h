#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs bytes into a stream that Unpack (memory/unpack.h) restores, given the original size:
// LZ77 matches over the whole input chosen by their cost under the model of memory/pack_model.h,
// range-coded with that model.
std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size);
