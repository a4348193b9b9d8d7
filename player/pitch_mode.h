#pragma once

#include <cstdint>

#include "player/module_format.h"

// The pitch model a module selects through its songFlags.
enum class PitchMode {
    Amiga,          // PeriodTable scaled by 8363 / tuning; 14317456 / period Hz
    AmigaFinetune,  // FinetunePeriodTable with eight finetune steps per semitone
    Linear,         // 64 period units per semitone; LinearFrequencyTable
};

constexpr PitchMode PitchModeOf(uint32_t songFlags) {
    if (songFlags & LinearMode) return PitchMode::Linear;
    if (songFlags & AmigaFinetuneMode) return PitchMode::AmigaFinetune;
    return PitchMode::Amiga;
}
