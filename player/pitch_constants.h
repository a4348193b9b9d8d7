#pragma once

#include <cstdint>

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
