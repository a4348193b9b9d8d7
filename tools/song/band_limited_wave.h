#pragma once

#include "tools/song/sample_recipe.h"

// One value of a band-limited periodic waveform (saw, square, pulse, triangle or sine), built from
// its harmonics below the Nyquist frequency, so short cycles do not alias. phase is in cycles
// (0..1), harmonics fade out between 0.4 and 0.5 of the sample rate. Full-scale waveforms reach
// about +-1.
double BandLimitedWave(Waveform waveform, double phase, double frequency, double rate,
                       double width);
