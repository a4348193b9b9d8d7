#pragma once

// A one-pole low-pass (6 dB per octave); its high-pass is the input minus the low-pass.
class OnePoleFilter {
public:
    void setup(double cutoff, double rate);
    double lowPass(double input);
    double highPass(double input) { return input - lowPass(input); }

private:
    double coefficient_ = 1.0;
    double state_ = 0.0;
};
