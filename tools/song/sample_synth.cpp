/*
 * Renders a SampleRecipe into sample frames. MakeOscillators turns each generator into one or more
 * oscillators, and RenderRecipe sums them per frame and runs the result through FilterChain, drive
 * and the amp envelope. It then crossfades the loop seam, or fades out a one-shot's end.
 * SynthesiseSample scales the rendered frames to the recipe's peak and quantises them to signed 8
 * bits. Oscillator frequencies are snapped to whole cycles of the loop, so the loop repeats
 * without a jump.
 */
#include "tools/song/sample_synth.h"

#include <cmath>

#include "tools/song/band_limited_wave.h"
#include "tools/song/noise_source.h"
#include "tools/song/note_name.h"
#include "tools/song/one_pole_filter.h"
#include "tools/song/state_variable_filter.h"
#include "tools/song/synth_math.h"

namespace {

// Over `decay` seconds, AmpLevel's exponential falls by this many natural-log units, that is to
// 1/1000 (-60 dB) of its height above sustain.
constexpr double SixtyDecibels = 6.907755278982137;  // ln(1000)
constexpr double EndFadeSeconds = 0.004;             // one-shots fade out over their last frames
// Voice v starts at phase + v · 0.618, wrapped, so stacked voices do not start in step.
constexpr double GoldenPhase = 0.6180339887498949;   // spreads the start phases of stacked voices

// One oscillator of a generator (a generator with voices > 1 has several).
struct Oscillator {
    // Points into recipe.generators, so it is valid only while that recipe's vector lives
    // unchanged.
    const GeneratorRecipe* recipe;
    double frequency;           // at the base pitch
    double modulatorFrequency;  // FM only
    double phase;
    double modulatorPhase;
    double level;
};

double Fraction(double x) {
    return x - std::floor(x);
}

// Snaps a frequency to a whole number of cycles in the loop, so that the loop repeats seamlessly.
double SnapToLoop(double frequency, double rate, uint32_t loopFrames) {
    if (loopFrames == 0) return frequency;
    // Example: 440 Hz at rate 44100 with a 1000-frame loop gives 9.98 cycles, which rounds to 10,
    // so the oscillator plays 441 Hz. A frequency too low for one cycle is raised to one.
    double cycles = std::floor(frequency * loopFrames / rate + 0.5);
    if (cycles < 1.0) cycles = 1.0;
    return cycles * rate / loopFrames;
}

std::vector<Oscillator> MakeOscillators(const SampleRecipe& recipe, double rate,
                                        uint32_t loopFrames) {
    const double fundamental = NoteFrequency(recipe.baseNote);
    std::vector<Oscillator> oscillators;
    for (const GeneratorRecipe& g : recipe.generators) {
        const double base = g.frequency > 0.0 ? g.frequency : fundamental * g.ratio;
        // Dividing by sqrt(voices) keeps the summed power of a stack near that of a single voice.
        const double voiceLevel = g.level / std::sqrt(static_cast<double>(g.voices));
        for (int v = 0; v < g.voices; ++v) {
            double cents = g.detuneCents;
            if (g.voices > 1)
                cents += g.spreadCents * (static_cast<double>(v) / (g.voices - 1) - 0.5);
            const double frequency = base * SynthExp2(cents / 1200.0);
            Oscillator o;
            o.recipe = &g;
            o.frequency = SnapToLoop(frequency, rate, loopFrames);
            // The modulator keeps its ratio to the carrier, frequency · modulatorRatio / ratio. A
            // generator with an absolute frequency is then given g.frequency · modulatorRatio
            // instead.
            o.modulatorFrequency =
                SnapToLoop(frequency * g.modulatorRatio / g.ratio, rate, loopFrames);
            if (g.frequency > 0.0)
                o.modulatorFrequency = SnapToLoop(g.frequency * g.modulatorRatio, rate, loopFrames);
            o.phase = Fraction(g.phase + v * GoldenPhase);
            o.modulatorPhase = 0.0;
            o.level = voiceLevel;
            oscillators.push_back(o);
        }
    }
    return oscillators;
}

// Pitch factor of the pitch envelope at time t: an exponential glide from the offset to 0 that
// lands exactly on 0 at the glide's end.
double PitchFactor(const PitchEnvelopeRecipe& pitch, double t) {
    if (pitch.semitones == 0.0 || pitch.time <= 0.0 || t >= pitch.time) return 1.0;
    const double floorValue = SynthExp(-5.0);
    // On its own, e^(-5t/T) would only reach e^-5 at t = T. Subtracting that floor and rescaling
    // makes g run from 1 at t = 0 exactly to 0 at t = T.
    const double g = (SynthExp(-5.0 * t / pitch.time) - floorValue) / (1.0 - floorValue);
    return SynthExp2(pitch.semitones * g / 12.0);
}

double AmpLevel(const AmpEnvelopeRecipe& amp, double t) {
    // With attack 0 this branch is never taken, because t is never negative.
    if (t < amp.attack) return t / amp.attack;
    t -= amp.attack;
    // With decay 0 the level stays at full after the attack, and sustain is ignored.
    if (t < amp.hold || amp.decay <= 0.0) return 1.0;
    t -= amp.hold;
    return amp.sustain + (1.0 - amp.sustain) * SynthExp(-SixtyDecibels * t / amp.decay);
}

double CutoffAt(const FilterRecipe& filter, double t) {
    if (filter.cutoffEnd <= 0.0 || filter.sweepTime <= 0.0) return filter.cutoff;
    const double x = t >= filter.sweepTime ? 1.0 : t / filter.sweepTime;
    // The glide is exponential in frequency, cutoff · (end/cutoff)^x, for example 200 Hz to 3200
    // Hz over 1 s passes 800 Hz at 0.5 s.
    return filter.cutoff * SynthExp(SynthLog(filter.cutoffEnd / filter.cutoff) * x);
}

class FilterChain {
public:
    // Each stage keeps both a state-variable and a one-pole filter and configures both, so process
    // can pick either one by the stage's kind.
    explicit FilterChain(const SampleRecipe& recipe, double rate) : recipe_(recipe), rate_(rate) {
        svf_.resize(recipe.filters.size());
        onePole_.resize(recipe.filters.size());
        for (size_t i = 0; i < recipe.filters.size(); ++i) configure(i, 0.0);
    }
    double process(double x, double t) {
        for (size_t i = 0; i < recipe_.filters.size(); ++i) {
            const FilterRecipe& f = recipe_.filters[i];
            // A sweeping stage is reconfigured on every frame up to sweepTime; afterwards it keeps
            // the setting of the last frame within the sweep.
            if (f.cutoffEnd > 0.0 && f.sweepTime > 0.0 && t <= f.sweepTime) configure(i, t);
            switch (f.kind) {
                case FilterKind::LowPass:
                    x = svf_[i].process(x).low;
                    break;
                case FilterKind::HighPass:
                    x = svf_[i].process(x).high;
                    break;
                case FilterKind::BandPass:
                    x = svf_[i].process(x).band;
                    break;
                case FilterKind::OnePoleLowPass:
                    x = onePole_[i].lowPass(x);
                    break;
                case FilterKind::OnePoleHighPass:
                    x = onePole_[i].highPass(x);
                    break;
            }
        }
        return x;
    }

private:
    void configure(size_t i, double t) {
        const FilterRecipe& f = recipe_.filters[i];
        const double cutoff = CutoffAt(f, t);
        svf_[i].setup(cutoff, f.q, rate_);
        onePole_[i].setup(cutoff, rate_);
    }
    const SampleRecipe& recipe_;
    double rate_;
    std::vector<StateVariableFilter> svf_;
    std::vector<OnePoleFilter> onePole_;
};

}  // namespace

double RecipeRate(const SampleRecipe& recipe) {
    // The rate is the fundamental times period, so each fundamental cycle spans exactly period
    // frames, for example C-4 (about 261.63 Hz) with period 64 gives about 16744 Hz.
    if (recipe.period > 0) return NoteFrequency(recipe.baseNote) * recipe.period;
    return recipe.rate;
}

std::vector<double> RenderRecipe(const SampleRecipe& recipe, uint32_t& loopStart,
                                 uint32_t& loopEnd) {
    const double rate = RecipeRate(recipe);
    const uint32_t loopFrames =
        recipe.loopCycles > 0 ? static_cast<uint32_t>(recipe.loopCycles * recipe.period) : 0;
    uint32_t frames = static_cast<uint32_t>(std::floor(recipe.seconds * rate + 0.5));
    if (frames < 1) frames = 1;
    uint32_t crossfade = 0;
    if (loopFrames > 0) {
        crossfade = loopFrames / 4;
        // The sample is lengthened, if needed, to hold the loop plus a quarter-loop before it for
        // the crossfade.
        if (frames < loopFrames + crossfade) frames = loopFrames + crossfade;
    }

    std::vector<Oscillator> oscillators = MakeOscillators(recipe, rate, loopFrames);
    NoiseSource noise(recipe.seed);
    FilterChain filters(recipe, rate);
    // Dividing by tanh(drive) maps an input of ±1 back to ±1 after saturation.
    const double driveNorm = recipe.drive > 0.0 ? SynthTanh(recipe.drive) : 1.0;

    std::vector<double> out(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / rate;
        const double pitch = PitchFactor(recipe.pitch, t);
        double x = 0.0;
        for (Oscillator& o : oscillators) {
            const GeneratorRecipe& g = *o.recipe;
            const double frequency = o.frequency * pitch;
            double value = 0.0;
            if (g.waveform == Waveform::Noise) {
                value = noise.next();
            } else if (g.waveform == Waveform::Fm) {
                double index = g.index;
                if (g.indexDecay > 0.0)
                    index = g.indexEnd + (g.index - g.indexEnd) * SynthExp(-t / g.indexDecay);
                value = SynthSin(2.0 * SynthPi * o.phase +
                                 index * SynthSin(2.0 * SynthPi * o.modulatorPhase));
                // The modulator advances with the same pitch factor as the carrier, so the FM
                // ratio holds through the pitch glide.
                o.modulatorPhase = Fraction(o.modulatorPhase + o.modulatorFrequency * pitch / rate);
            } else {
                value = BandLimitedWave(g.waveform, o.phase, frequency, rate, g.width);
            }
            x += o.level * value;
            // The phase advances by frequency/rate cycles per frame and is wrapped to [0, 1).
            o.phase = Fraction(o.phase + frequency / rate);
        }
        x = filters.process(x, t);
        if (recipe.drive > 0.0) x = SynthTanh(recipe.drive * x) / driveNorm;
        out[i] = x * AmpLevel(recipe.amp, t);
    }

    if (loopFrames > 0) {
        loopEnd = frames;
        loopStart = frames - loopFrames;
        // Blend the end of the loop into the audio just before its start, so the wrap from the
        // last loop frame to the first continues the waveform.
        for (uint32_t j = 0; j < crossfade; ++j) {
            // The last `crossfade` frames are mixed toward the frames one loop earlier, with
            // weight (j+1)/(crossfade+1). With crossfade 3 the weights are 0.25, 0.5 and 0.75, so
            // the last loop frame leans most on the frame just before loopStart.
            const uint32_t i = loopEnd - crossfade + j;
            const double w = static_cast<double>(j + 1) / (crossfade + 1);
            out[i] = (1.0 - w) * out[i] + w * out[i - loopFrames];
        }
        out.push_back(out[loopStart]);  // guard frame for the interpolation across the seam
    } else {
        loopStart = loopEnd = 0;
        // The fade lasts 4 ms, for example 176 frames at 44100 Hz. It scales the last frame by 0
        // and rises linearly going backwards.
        const uint32_t fade = static_cast<uint32_t>(EndFadeSeconds * rate);
        for (uint32_t j = 0; j < fade && j < frames; ++j)
            out[frames - 1 - j] *= static_cast<double>(j) / fade;
    }
    return out;
}

SynthesisedSample SynthesiseSample(const SampleRecipe& recipe) {
    SynthesisedSample sample;
    sample.rate = RecipeRate(recipe);
    const std::vector<double> rendered = RenderRecipe(recipe, sample.loopStart, sample.loopEnd);
    sample.loop = recipe.loopCycles > 0;
    double peak = 0.0;
    // Finds the largest absolute value. A silent render (peak 0) gives scale 0 and all-zero
    // values.
    for (double v : rendered) peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    const double scale = peak > 0.0 ? recipe.peak * 127.0 / peak : 0.0;
    sample.values.reserve(rendered.size());
    for (double v : rendered) {
        // Rounds to nearest and clamps to ±127, so -128 never appears and the range stays
        // symmetric.
        double q = std::floor(v * scale + 0.5);
        q = q > 127.0 ? 127.0 : (q < -127.0 ? -127.0 : q);
        sample.values.push_back(static_cast<int8_t>(q));
    }
    return sample;
}
