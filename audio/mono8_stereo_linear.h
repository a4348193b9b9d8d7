#pragma once

// Signed 8-bit mono samples to stereo output with linear interpolation: the mixing routine the
// program plays every note through.

#include <cstdint>

struct Sample;
struct VoiceSlot;

using MixingRoutineFunction = uint32_t (*)(uint32_t position, float* buffer, const VoiceSlot* slot,
                                           const Sample* sample, uint32_t frames);

// The plain per-frame routine, generated from the common template; the reference the fast
// version must equal bit for bit.
uint32_t MixMono8StereoLinearScalar(uint32_t position, float* buffer, const VoiceSlot* slot,
                                    const Sample* sample, uint32_t frames);

// The same arithmetic, eight frames at a time where the processor allows (AVX2), else four at a
// time where the build targets SSE2.
uint32_t MixMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                              const Sample* sample, uint32_t frames);
