#include "tools/song/sample_tuning.h"

#include <cmath>
#include <stdexcept>

#include "tools/song/synth_math.h"

namespace {

constexpr double PeriodUnitsPerOctave = 768.0;
constexpr double ReferencePeriod = 3840.0;   // plays at ReferenceRate
constexpr double ReferenceRate = 16726.0;
constexpr double PeriodBase = 7744.0;        // period = 7744 - (n - 1) * 64 - tuning / 2

}  // namespace

SampleTuning TuningForRate(double rate, int baseNote)
{
    const double period = ReferencePeriod - PeriodUnitsPerOctave * SynthLog2(rate / ReferenceRate);
    const double d = PeriodBase - period - (baseNote - 1) * 64.0;  // relativeNote * 64 + tuning / 2
    const double relative = std::floor(d / 64.0 + 0.5) - 1.0;
    const double half = std::floor(d - relative * 64.0 + 0.5);
    if (relative < -128 || relative > 127 || half < 0 || half > 127)
        throw std::out_of_range("sample rate outside the range a relative note can reach");
    SampleTuning tuning;
    tuning.relativeNote = static_cast<int8_t>(relative);
    tuning.tuning = static_cast<uint32_t>(half) * 2;
    return tuning;
}

double PlaybackRate(const SampleTuning& tuning, int note)
{
    const double period = PeriodBase - (note + tuning.relativeNote - 1) * 64.0 - (tuning.tuning >> 1);
    return ReferenceRate * SynthExp2((ReferencePeriod - period) / PeriodUnitsPerOctave);
}
