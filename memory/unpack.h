#pragma once

#include <cstdint>

// Unpacks a stream made by the packer (tools/common/pack.h) into exactly outSize bytes at out.
// False when the stream is damaged: it ends early, or the bytes it gives fail the check that
// follows them. Writes only out[0, outSize) and reads only packed[0, packedSize), whatever the
// stream holds. Uses a model of 7.2 MiB of its own (memory/pack_model.h): one call at a time.
bool Unpack(const uint8_t* packed, uint32_t packedSize, uint8_t* out, uint32_t outSize);
