#pragma once

#include <cstdint>

// Unpacks a stream made by the packer (tools/common/pack.h) into exactly outSize bytes at out.
// False when the stream is damaged: it ends early, or a match reaches before the output's start.
// Uses a 128 KiB model of its own: one call at a time.
bool Unpack(const uint8_t* packed, uint32_t packedSize, uint8_t* out, uint32_t outSize);
