/*
 * Runs the signed 8-bit mono to stereo linear mix through the shared SSE2 linear template, or
 * through the plain template routine when the build has no SSE2.
 */
#include "audio/mono8_stereo_linear_sse2.h"

#include "audio/linear_stereo_sse2.h"
#include "audio/mono8_stereo_linear.h"

uint32_t MixMono8StereoLinearSse2(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames) {
#if VX_MIX_SSE2
    return MixLinearStereoSse2<8, 1>(position, buffer, slot, sample, frames);
#else
    return MixMono8StereoLinearScalar(position, buffer, slot, sample, frames);
#endif
}
