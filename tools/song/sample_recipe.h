#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How one sample of an instrument is synthesised at compile time: generators summed, then the
// filters in order, then drive, then the baked amplitude envelope, then normalised to a peak and
// quantised to signed 8 bits.

enum class Waveform { Sine, Saw, Square, Pulse, Triangle, Noise, Fm };

struct GeneratorRecipe {
    Waveform waveform = Waveform::Sine;
    double level = 1.0;
    double ratio = 1.0;      // frequency as a multiple of the sample's fundamental
    double frequency = 0.0;  // absolute frequency in Hz; used instead of ratio when > 0
    double detuneCents = 0.0;
    double width = 0.5;  // pulse width, 0..1
    int voices = 1;      // detuned stack: copies spread evenly over spreadCents
    double spreadCents = 0.0;
    double phase = 0.0;  // start phase in cycles
    // Two-operator FM: a sine carrier at ratio, phase-modulated by a sine at modulatorRatio
    // whose index glides from index to indexEnd with the time constant indexDecay (seconds).
    double modulatorRatio = 1.0;
    double index = 0.0;
    double indexEnd = 0.0;
    double indexDecay = 0.0;  // 0: the index stays at index
};

enum class FilterKind { LowPass, HighPass, BandPass, OnePoleLowPass, OnePoleHighPass };

struct FilterRecipe {
    FilterKind kind = FilterKind::LowPass;
    double cutoff = 1000.0;  // Hz at the sample's own rate
    double cutoffEnd = 0.0;  // > 0: the cutoff glides (in pitch) to this value over sweepTime
    double sweepTime = 0.0;
    double q = 0.707;  // resonance of the state-variable filters
};

struct AmpEnvelopeRecipe {
    double attack = 0.001;  // seconds, linear rise
    double hold = 0.0;      // seconds at full level
    double decay = 0.0;     // seconds to fall 60 dB toward sustain; 0: no decay
    double sustain = 1.0;   // level held after the decay, 0..1
};

struct PitchEnvelopeRecipe {
    double semitones = 0.0;  // offset at the start, gliding to 0
    double time = 0.0;       // seconds for the glide (exponential in pitch)
};

struct SampleRecipe {
    std::string name;
    int baseNote = 49;     // the note at which the sample sounds at its own pitch (C-4)
    int period = 0;        // samples per cycle of the fundamental; 0: rate is given
    double rate = 0.0;     // sample rate in Hz when period is 0
    double seconds = 0.5;  // total length
    int loopCycles = 0;    // > 0: the last loopCycles cycles form a sustain loop
    double peak = 0.98;    // normalised peak, fraction of full scale
    uint32_t seed = 1;     // noise seed
    uint8_t defaultVolume = 255;
    int8_t defaultPanning = 0;
    std::vector<GeneratorRecipe> generators;
    std::vector<FilterRecipe> filters;
    double drive = 0.0;  // > 0: tanh saturation of that strength
    AmpEnvelopeRecipe amp;
    PitchEnvelopeRecipe pitch;
};
