#pragma once

// A resonant state-variable filter (trapezoidal integration, stable at every cutoff) giving
// low-pass, high-pass and band-pass outputs at once.
class StateVariableFilter {
public:
    struct Output {
        double low;
        double band;
        double high;
    };

    // cutoff in Hz at the given rate; q is the resonance (0.707: no peak).
    void setup(double cutoff, double q, double rate);
    Output process(double input);

private:
    double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};
