#pragma once

#include <array>
#include <cstdint>

struct Sample;
struct VoiceSlot;

// A mixing routine adds frames output frames of the slot's voice, starting at position, into
// buffer and returns the position after the last frame (position + frames x step).
using MixingRoutine = uint32_t (*)(uint32_t position, float* buffer, const VoiceSlot* slot,
                                   const Sample* sample, uint32_t frames);

// The table holds a routine for every index 3 x k + interpolation, where k's bits are: 0 unsigned
// data, 1 16-bit data, 2 two output channels, 3 two sample channels.
constexpr uint32_t MixingRoutineCount = 48;
extern const std::array<MixingRoutine, MixingRoutineCount> MixingRoutines;

// Bits of the format number k.
constexpr uint32_t MixingUnsigned = 0x1;
constexpr uint32_t Mixing16Bit = 0x2;
constexpr uint32_t MixingStereoOutput = 0x4;
constexpr uint32_t MixingStereoSample = 0x8;

// The table index for a sample and an output channel count; interpolation modes above 2 use the
// cubic routine. MixingRoutineCount when no routine fits: samples of other widths than 8 and 16
// bits, other channel counts than 1 and 2.
uint32_t MixingRoutineIndex(const Sample& sample, uint16_t outputChannels, uint32_t interpolation);
