#pragma once

#include <array>
#include <cstdint>

#include "audio/mix_frames.h"
#include "audio/sample.h"

// A mixing routine adds frames output frames of the slot's voice, starting at position, into
// buffer and returns the position after the last frame (position + frames x step).
using MixingRoutine = uint32_t (*)(uint32_t position, float* buffer, const VoiceSlot* slot,
                                   const Sample* sample, uint32_t frames);

// The table holds a routine for every index 3 x k + interpolation, where k's bits are: 0 unsigned
// data, 1 16-bit data, 2 two output channels, 3 two sample channels. Builds for size
// (VX_COMPACT_MIXING) have no table: see MixWithRoutine.
constexpr uint32_t MixingRoutineCount = 48;
extern const std::array<MixingRoutine, MixingRoutineCount> MixingRoutines;

// Runs the routine of table index index. Builds for size run every routine but the one the
// program plays through the one loop that takes the format at run time (the same bits).
uint32_t MixWithRoutine(uint32_t index, uint32_t position, float* buffer, const VoiceSlot* slot,
                        const Sample* sample, uint32_t frames);

// Bits of the format number k.
constexpr uint32_t MixingUnsigned = 0x1;
constexpr uint32_t Mixing16Bit = 0x2;
constexpr uint32_t MixingStereoOutput = 0x4;
constexpr uint32_t MixingStereoSample = 0x8;

// The table index for a sample and an output channel count; interpolation modes above 2 use the
// cubic routine. MixingRoutineCount when no routine fits: samples of other widths than 8 and 16
// bits, other channel counts than 1 and 2. Inline: the mixer asks for every run of every voice.
inline uint32_t MixingRoutineIndex(const Sample& sample, uint16_t outputChannels,
                                   uint32_t interpolation) {
    if ((sample.bits != 8 && sample.bits != 16) || (sample.channels != 1 && sample.channels != 2) ||
        (outputChannels != 1 && outputChannels != 2))
        return MixingRoutineCount;
    uint32_t k = ((sample.flags & SampleSigned) == 0 ? MixingUnsigned : 0) +
                 2u * (sample.bits / 8u) + 4u * outputChannels + 8u * sample.channels - 14u;
    if (interpolation >= InterpolationModeCount) interpolation = InterpolationCubic;
    return InterpolationModeCount * k + interpolation;
}
