/*
 * Gives an AmigaFinetune period by interpolating between the table entry at finetune + 8 *
 * semitone and the entry after it, weighing finetune over 15, then halving the result once per
 * octave. For n = 13, semitone is 0 and octave is 1.
 */
#include "player/finetune_period.h"

#include "player/interpolate.h"
#include "player/pitch_tables.h"

namespace {

uint32_t Bounded(uint32_t index) { return index < FinetunePeriodTableSize ? index : FinetunePeriodTableSize - 1; }

}  // namespace

uint16_t FinetunePeriod(uint8_t n, uint32_t finetune) {
    uint32_t semitone = n == 0 ? 0 : (n - 1u) % 12;
    uint32_t octave = n == 0 ? 0 : (n - 1u) / 12;
    uint32_t i = finetune + 8 * semitone;
    int32_t period = Interpolate(15, FinetunePeriodTable[Bounded(i + 1)], static_cast<int32_t>(finetune), 0,
                                 FinetunePeriodTable[Bounded(i)]);
    return static_cast<uint16_t>(octave < 32 ? period >> octave : 0);
}
