/*
 * Each call moves the state toward the input by the coefficient 1 - e^(-2π·cutoff/rate). The
 * default coefficient of 1 passes input straight through until setup is called.
 */
#include "tools/song/one_pole_filter.h"

#include "tools/song/synth_math.h"

void OnePoleFilter::setup(double cutoff, double rate) {
    coefficient_ = 1.0 - SynthExp(-2.0 * SynthPi * cutoff / rate);
}

double OnePoleFilter::lowPass(double input) {
    state_ += coefficient_ * (input - state_);
    return state_;
}
