/*
 * Maps each of the MixingRoutineCount format-and-interpolation indices to a mixing routine. Full
 * builds fill a table at compile time from the MixFrames template, one instantiation per index,
 * and then swap in the four vectorised linear stereo-output routines; MixWithRoutine calls through
 * that table. Compact builds keep no table and send every case but signed 8-bit mono linear
 * through MixFramesAnyFormat.
 */
#include "audio/mixing_routines.h"

#include <array>
#include <utility>

#include "audio/linear_stereo_routines.h"
#include "audio/mix_frames.h"
#include "audio/mix_frames_any_format.h"
#include "audio/mono8_stereo_linear.h"

namespace {

// The linear routines for signed samples and stereo output, the ones songs play through, have
// vectorised versions that give the same bits. Builds for size keep only the one the program
// plays, signed 8-bit mono.
constexpr uint32_t LinearStereoIndex(uint32_t format) {
    return InterpolationModeCount * (MixingStereoOutput | format) + InterpolationLinear;
}

}  // namespace

// k is MixingStereoOutput alone (4), so 3 x 4 + linear (1) gives 13.
static_assert(LinearStereoIndex(0) == 13, "signed 8-bit mono to stereo, linear");

#if VX_COMPACT_MIXING

uint32_t MixWithRoutine(uint32_t index, uint32_t position, float* buffer, const VoiceSlot* slot,
                        const Sample* sample, uint32_t frames) {
    if (index == LinearStereoIndex(0))
        return MixMono8StereoLinear(position, buffer, slot, sample, frames);
    return MixFramesAnyFormat(index, position, buffer, slot, sample, frames);
}

#else

namespace {

template <uint32_t Index>
constexpr MixingRoutine RoutineAt() {
    constexpr uint32_t k = Index / InterpolationModeCount;
    constexpr uint32_t interpolation = Index % InterpolationModeCount;
    // Decodes the index back into template arguments: index 13 gives k 4 and interpolation 1, so
    // MixFrames<8, false, 1, 2, 1>.
    return &MixFrames < (k & Mixing16Bit) != 0 ? 16 : 8, (k & MixingUnsigned) != 0,
           (k & MixingStereoSample) != 0 ? 2 : 1, (k & MixingStereoOutput) != 0 ? 2 : 1,
           interpolation > ;
}

template <std::size_t... Index>
constexpr std::array<MixingRoutine, sizeof...(Index)> MakeRoutines(std::index_sequence<Index...>) {
    return {{RoutineAt<Index>()...}};
}

constexpr std::array<MixingRoutine, MixingRoutineCount> WithFastRoutines() {
    std::array<MixingRoutine, MixingRoutineCount> routines =
        MakeRoutines(std::make_index_sequence<MixingRoutineCount>());
    // Overrides entries 13, 19, 37 and 43, all of them signed; the unsigned and mono-output linear
    // entries keep the template routine.
    routines[LinearStereoIndex(0)] = &MixMono8StereoLinear;
    routines[LinearStereoIndex(Mixing16Bit)] = &MixMono16StereoLinear;
    routines[LinearStereoIndex(MixingStereoSample)] = &MixStereo8StereoLinear;
    routines[LinearStereoIndex(Mixing16Bit | MixingStereoSample)] = &MixStereo16StereoLinear;
    return routines;
}

}  // namespace

const std::array<MixingRoutine, MixingRoutineCount> MixingRoutines = WithFastRoutines();

uint32_t MixWithRoutine(uint32_t index, uint32_t position, float* buffer, const VoiceSlot* slot,
                        const Sample* sample, uint32_t frames) {
    // index must be below MixingRoutineCount, the value MixingRoutineIndex returns when no routine
    // fits.
    return MixingRoutines[index](position, buffer, slot, sample, frames);
}

#endif
