#include "tools/song/sample_tuning.h"

#include <cmath>
#include <stdexcept>

#include "player/pitch.h"
#include "tools/song/synth_math.h"

namespace {

// The player's linear pitch model: 64 period units per semitone, 768 per octave.
constexpr double PeriodUnitsPerOctave = LinearPeriodsPerOctave;
constexpr double PeriodUnitsPerSemitone = LinearPeriodsPerSemitone;
constexpr double ReferencePeriod = 3840.0;  // note 61 at tuning 128; plays at ReferenceRate
constexpr double ReferenceRate = 16726.0;   // the first entry of the linear frequency table
// period = PeriodBase - (n - 1) * 64 - tuning / 2, so that note 1 at tuning 128 is the lowest
// period.
constexpr double PeriodBase = LinearLowestPeriod + LinearPeriodsPerSemitone;

}  // namespace

SampleTuning TuningForRate(double rate, int baseNote) {
    const double period = ReferencePeriod - PeriodUnitsPerOctave * SynthLog2(rate / ReferenceRate);
    const double d = PeriodBase - period -
                     (baseNote - 1) * PeriodUnitsPerSemitone;  // relativeNote * 64 + tuning / 2
    const double relative = std::floor(d / PeriodUnitsPerSemitone + 0.5) - 1.0;
    const double half = std::floor(d - relative * PeriodUnitsPerSemitone + 0.5);
    if (relative < -128 || relative > 127 || half < 0 || half > 127)
        throw std::out_of_range("sample rate outside the range a relative note can reach");
    SampleTuning tuning;
    tuning.relativeNote = static_cast<int8_t>(relative);
    tuning.tuning = static_cast<uint32_t>(half) * 2;
    return tuning;
}

double PlaybackRate(const SampleTuning& tuning, int note) {
    const double period = PeriodBase - (note + tuning.relativeNote - 1) * PeriodUnitsPerSemitone -
                          (tuning.tuning >> 1);
    return ReferenceRate * SynthExp2((ReferencePeriod - period) / PeriodUnitsPerOctave);
}
