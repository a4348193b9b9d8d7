#pragma once

// The linear routines with stereo output for the other signed sample formats that songs bring
// (16-bit mono, 8-bit and 16-bit stereo): the SSE2 version where the build has SSE2, otherwise
// the plain routine. Either gives the same bits.

#include <cstdint>

struct Sample;
struct VoiceSlot;

uint32_t MixMono16StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                               const Sample* sample, uint32_t frames);
uint32_t MixStereo8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                const Sample* sample, uint32_t frames);
uint32_t MixStereo16StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                 const Sample* sample, uint32_t frames);
