#pragma once

// The AVX2 version of the signed 8-bit mono to stereo linear routine: eight frames per step with
// the plain routine's single-precision arithmetic, so the results are the same bits.

#include <cstdint>

struct Sample;
struct VoiceSlot;

// Only to be called when Avx2Usable() (the plain routine in builds without AVX2). Runs the SSE2
// routine itself for steps above four frames and for samples of under 17 or of 2^19 frames or
// more; near the sample's ends and at a run's end its eight lanes take the frames left.
uint32_t MixMono8StereoLinearAvx2(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames);
