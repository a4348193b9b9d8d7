#include "audio/mono8_stereo_linear.h"

#include "audio/mix_frames.h"
#include "audio/mono8_stereo_linear_avx2.h"
#include "audio/mono8_stereo_linear_sse2.h"

uint32_t MixMono8StereoLinearScalar(uint32_t position, float* buffer, const VoiceSlot* slot,
                                    const Sample* sample, uint32_t frames)
{
    return MixFrames<8, false, 1, 2, InterpolationLinear>(position, buffer, slot, sample, frames);
}

namespace {

MixingRoutineFunction SelectMono8StereoLinear()
{
    if (Mono8StereoLinearAvx2Usable())
        return &MixMono8StereoLinearAvx2;
    return &MixMono8StereoLinearSse2;
}

}  // namespace

uint32_t MixMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                              const Sample* sample, uint32_t frames)
{
    static const MixingRoutineFunction routine = SelectMono8StereoLinear();
    return routine(position, buffer, slot, sample, frames);
}
