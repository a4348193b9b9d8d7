#pragma once

#include <cstdint>

// The relative note and tuning that make a linear-mode sample recorded at `rate` Hz sound at its
// own pitch when `baseNote` is played: the player plays note 49 of tuning 128 at 8363 Hz, each
// semitone is 64 period units and each unit of tuning above 128 half a unit.
struct SampleTuning {
    int8_t relativeNote = 0;
    uint32_t tuning = 128;
};

SampleTuning TuningForRate(double rate, int baseNote);
// The rate at which the player plays `note` of a sample with that tuning (inverse, for checks).
double PlaybackRate(const SampleTuning& tuning, int note);
