#pragma once

// The AVX2 version of the signed 8-bit mono to stereo linear routine: eight frames per step with
// the plain routine's single-precision arithmetic, so the results are the same bits.

#include <cstdint>

struct Sample;
struct VoiceSlot;

// True when this build has the AVX2 routine and the processor runs it.
bool Mono8StereoLinearAvx2Usable();

// Only to be called when Mono8StereoLinearAvx2Usable(); the SSE2 routine otherwise. Runs the SSE2
// routine itself for steps above four frames and for samples of 2^19 frames or more; near the
// sample's ends and at a run's end it loads frames one by one into its eight lanes.
uint32_t MixMono8StereoLinearAvx2(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames);
