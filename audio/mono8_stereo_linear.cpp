#include "audio/mono8_stereo_linear.h"

#include <atomic>

#include "audio/avx2_support.h"
#include "audio/mix_frames.h"
#include "audio/mono8_stereo_linear_avx2.h"
#include "audio/mono8_stereo_linear_sse2.h"

uint32_t MixMono8StereoLinearScalar(uint32_t position, float* buffer, const VoiceSlot* slot,
                                    const Sample* sample, uint32_t frames) {
    return MixFrames<8, false, 1, 2, InterpolationLinear>(position, buffer, slot, sample, frames);
}

#if VX_MIX_AVX2

namespace {

MixingRoutineFunction SelectMono8StereoLinear() {
    if (Avx2Usable()) return &MixMono8StereoLinearAvx2;
    return &MixMono8StereoLinearSse2;
}

uint32_t ResolveMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames);

// The routine every call goes to: the first call chooses it. A plain load and jump per call,
// where a function-local static would test its guard and save registers around it.
std::atomic<MixingRoutineFunction> Mono8StereoLinearRoutine{&ResolveMono8StereoLinear};

uint32_t ResolveMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames) {
    const MixingRoutineFunction routine = SelectMono8StereoLinear();
    Mono8StereoLinearRoutine.store(routine, std::memory_order_relaxed);
    return routine(position, buffer, slot, sample, frames);
}

}  // namespace

uint32_t MixMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                              const Sample* sample, uint32_t frames) {
    return Mono8StereoLinearRoutine.load(std::memory_order_relaxed)(position, buffer, slot, sample,
                                                                    frames);
}

#else

// Without the AVX2 routines there is nothing to choose at run time.
uint32_t MixMono8StereoLinear(uint32_t position, float* buffer, const VoiceSlot* slot,
                              const Sample* sample, uint32_t frames) {
    return MixMono8StereoLinearSse2(position, buffer, slot, sample, frames);
}

#endif
