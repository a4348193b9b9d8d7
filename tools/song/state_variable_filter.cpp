/*
 * setup turns cutoff and resonance into coefficients; process then advances the two integrator
 * states once per sample.
 */
#include "tools/song/state_variable_filter.h"

#include "tools/song/synth_math.h"

void StateVariableFilter::setup(double cutoff, double q, double rate) {
    double ratio = cutoff / rate;
    // Keeping the cutoff below half the rate keeps tan's argument under pi/2, where it grows
    // without bound.
    if (ratio > 0.49) ratio = 0.49;
    g_ = SynthTan(SynthPi * ratio);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

StateVariableFilter::Output StateVariableFilter::process(double input) {
    const double v3 = input - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, input - k_ * v1 - v2};
}
