/*
 * Gives three mixing routines, each with linear interpolation and stereo output for one sample
 * format. Each is an instance of one local template, which forwards to the SSE2 block routine
 * where VX_MIX_SSE2 is defined and to the generic MixFrames template otherwise.
 */
#include "audio/linear_stereo_routines.h"

#include "audio/linear_stereo_sse2.h"
#include "audio/mix_frames.h"

namespace {

// Samples are always signed here and the output always has two channels; Bits and SampleChannels
// carry the format, so <16, 1> reads 16-bit mono frames two bytes apart.
template <uint32_t Bits, uint32_t SampleChannels>
uint32_t MixLinearStereo(uint32_t position, float* buffer, const VoiceSlot* slot,
                         const Sample* sample, uint32_t frames) {
#if VX_MIX_SSE2
    return MixLinearStereoSse2<Bits, SampleChannels>(position, buffer, slot, sample, frames);
#else
    return MixFrames<Bits, false, SampleChannels, 2, InterpolationLinear>(position, buffer, slot,
                                                                          sample, frames);
#endif
}

}  // namespace

uint32_t MixMono16StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                               const Sample* sample, uint32_t frames) {
    return MixLinearStereo<16, 1>(position, buffer, slot, sample, frames);
}

uint32_t MixStereo8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                const Sample* sample, uint32_t frames) {
    return MixLinearStereo<8, 2>(position, buffer, slot, sample, frames);
}

uint32_t MixStereo16StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                 const Sample* sample, uint32_t frames) {
    return MixLinearStereo<16, 2>(position, buffer, slot, sample, frames);
}
