/*
 * Converts a period to a frequency. Non-linear modes divide AmigaClock by the period, and a period
 * of 0 gives 0. Linear mode counts octaves and steps down from LinearLowestPeriod.
 */
#include "player/module_player.h"
#include "player/pitch_constants.h"
#include "player/pitch_mode.h"
#include "player/pitch_tables.h"

uint32_t ModulePlayer::FrequencyFromPeriod(uint16_t period) const {
    if (PitchModeOf(songFlags) != PitchMode::Linear) return period == 0 ? 0 : AmigaClock / period;

    uint32_t bounded = period > LinearLowestPeriod ? LinearLowestPeriod : period;
    uint32_t c = LinearLowestPeriod - bounded;
    uint32_t octave = c / LinearPeriodsPerOctave;
    uint32_t step = c % LinearPeriodsPerOctave;
    uint32_t d = LinearFrequencyTable[step] * 4u;
    // Octave 7 leaves the table entry times 4 as it is; lower octaves shift it right and higher
    // ones shift it left.
    return octave < 8 ? d >> (7 - octave) : d << (octave - 7);
}
