#pragma once
// The AmigaMode tuning that plays a source sample at the pitch the source tracker gives it. Our
// AmigaMode plays note 61 at the tuning in Hz (period 1712 * 8363 / tuning at a clock of
// 14317456 Hz), so the tuning is simply the rate at which the source plays its reference note.
#include <cstdint>

// ProTracker plays period p at the PAL Amiga clock, 3546895 / p Hz; its C-2 (our note 61) has
// period 428 at finetune 0 and its own table period at the other finetunes (-8..7).
uint32_t ModSampleTuning(int finetune);

// FastTracker 2 with the Amiga frequency table plays C-4 (our note 61) at 8363 Hz, moved by the
// finetune in 1/128 semitone (-128..127).
uint32_t XmAmigaSampleTuning(int finetune);

// FastTracker 2's E5x sets the finetune to x * 16 - 128; our AmigaMode takes the ProTracker
// finetune index 0..15 (0..7, then -8..-1), whose steps of 1/8 semitone are the same.
uint8_t XmAmigaFinetuneIndex(uint8_t e5Parameter);

// LinearMode carries a C-4 rate (ScreamTracker family) as whole semitones and a finetune in
// 1/128 semitone (the tuning is the finetune plus 128), rounded to the player's 1/64 semitone.
struct LinearTuning {
    uint32_t tuning = 128;
    int8_t relativeNote = 0;
};
LinearTuning LinearTuningFor(uint32_t c4Speed);
