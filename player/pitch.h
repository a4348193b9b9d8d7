#pragma once

// The pitch model: the three pitch modes, their constants and the period look-ups that do not
// need a player. The player's pitch routines (PeriodFromNote, NoteFromPeriod, FrequencyFromPeriod,
// the period slides) live in pitch.cpp with these.
#include <cstdint>

#include "player/module_format.h"

// Period of the lowest LinearMode pitch; 64 period units make one semitone, 768 an octave.
constexpr uint32_t LinearLowestPeriod = 7680;
constexpr uint32_t LinearPeriodsPerSemitone = 64;
constexpr uint32_t LinearPeriodsPerOctave = 768;
// Amiga modes: frequency = AmigaClock / period.
constexpr uint32_t AmigaClock = 14317456;
// The AmigaMode tuning of an untransposed sample: it plays note 61 at this rate.
constexpr uint32_t AmigaBaseRate = 8363;

// Period limits of the pitch slides, with and without AmigaLimits.
constexpr int32_t AmigaLimitsLowest = 453;
constexpr int32_t AmigaLimitsHighest = 6848;
constexpr int32_t WideLimitsLowest = 14;
constexpr int32_t WideLimitsHighest = 27392;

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

// AmigaFinetuneMode period of note n (1-based, the relative note already added) at finetune step
// 0..15: the high nibble of the tuning selects the table column and weighs the step over 15.
// Indexes past the table are held at its bounds; n = 0 counts as the first note.
uint16_t FinetunePeriod(uint8_t n, uint32_t finetune);

// The note of PeriodTable whose period lies nearest to period; an exact tie goes to the higher
// note. 0 when period lies above the first entry or not above the last one.
uint8_t NearestNote(uint16_t period);
