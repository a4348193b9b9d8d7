#pragma once

// The SSE2 version of the signed 8-bit mono to stereo linear routine, for processors without
// AVX2 and for the 32-bit Windows program: four frames per step, the same bits as the plain
// routine.

#include <cstdint>

struct Sample;
struct VoiceSlot;

// The plain routine where the build has no SSE2.
uint32_t MixMono8StereoLinearSse2(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames);
