/*
 * Converts source-tracker finetunes and C-4 rates into the tunings our AmigaMode and LinearMode
 * take; each function is a standalone formula with no shared state.
 */
#include "tools/convert/sample_tuning.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPalClock = 3546895;
// ProTracker's C-2 period for finetunes -8..7.
constexpr uint32_t kModC2Periods[16] = {453, 450, 447, 444, 441, 437, 434, 431,
                                        428, 425, 422, 419, 416, 413, 410, 407};
constexpr double kXmC4Rate = 8363;
}  // namespace

uint32_t ModSampleTuning(int finetune) {
    // Finetunes outside -8..7 clamp to the table's ends; finetune 0 gives index 8, period 428, and
    // 3546895 / 428 rounds to 8287 Hz.
    const int index = finetune < -8 ? 0 : finetune > 7 ? 15 : finetune + 8;
    return static_cast<uint32_t>(std::lround(kPalClock / kModC2Periods[index]));
}

uint32_t XmAmigaSampleTuning(int finetune) {
    // The finetune is in 1/128 semitone, so 1536 steps make an octave; finetune 128 gives 8363 *
    // 2^(1/12), rounded to 8860.
    return static_cast<uint32_t>(std::lround(kXmC4Rate * std::exp2(finetune / 1536.0)));
}

uint8_t XmAmigaFinetuneIndex(uint8_t e5Parameter) {
    // E58 (finetune 0) gives index 0, and E50 (finetune -128, eight eighths down) gives index 8,
    // ProTracker's -8.
    return static_cast<uint8_t>((e5Parameter + 8) & 15);
}

LinearTuning LinearTuningFor(uint32_t c4Speed) {
    // A rate of 0 counts as 1, so the logarithm stays finite.
    const double semitones = 12.0 * std::log2(std::max<uint32_t>(c4Speed, 1) / kXmC4Rate);
    const long whole = std::clamp(std::lround(semitones), -127L, 127L);
    // The player moves the period by half the tuning, in 1/64 semitone: an even tuning rounds.
    const long fine = std::clamp(std::lround((semitones - whole) * 64), -64L, 63L) * 2;
    return LinearTuning{static_cast<uint32_t>(fine + 128), static_cast<int8_t>(whole)};
}
