#include "audio/mono8_stereo_linear.h"

#include "audio/mix_frames.h"

uint32_t MixMono8StereoLinearScalar(uint32_t position, float* buffer, const VoiceSlot* slot,
                                    const Sample* sample, uint32_t frames)
{
    return MixFrames<8, false, 1, 2, InterpolationLinear>(position, buffer, slot, sample, frames);
}

uint32_t MixMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                              const Sample* sample, uint32_t frames)
{
    return MixMono8StereoLinearScalar(position, buffer, slot, sample, frames);
}
