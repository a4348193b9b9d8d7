/*
 * Tests the sample synthesiser, the tuning search and the math helpers by checking properties of
 * their output rather than stored bytes. Looped builds a short looped recipe with one default
 * generator, and most synthesis cases adjust it before calling SynthesiseSample. MaxStep measures
 * the largest jump between neighbouring frames, and the loop test uses it as the yardstick for a
 * clean seam. The other tests check the peak level, one-shot length and decay, that a recipe and
 * its seed give the same output each time, and the cycle length; the tuning test round-trips
 * TuningForRate through PlaybackRate, and the math test compares each Synth function with the
 * standard library over a sweep of arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tools/song/note_name.h"
#include "tools/song/sample_synth.h"
#include "tools/song/sample_tuning.h"
#include "tools/song/synth_math.h"

namespace {

// Only the waveform, period and loop cycle count vary here. The fixed 0.05 s and single default
// generator keep each case small, and every other field stays at its default, so callers set what
// their case needs on the returned recipe.
SampleRecipe Looped(Waveform waveform, int period, int cycles) {
    SampleRecipe recipe;
    recipe.name = "test";
    recipe.period = period;
    recipe.loopCycles = cycles;
    recipe.seconds = 0.05;
    GeneratorRecipe g;
    g.waveform = waveform;
    recipe.generators.push_back(g);
    return recipe;
}

// Gives the largest absolute difference between neighbours with both indices in [from, to), or 0
// when the range holds fewer than two values. The int8_t operands promote to int before
// subtracting, so a jump from -128 to 127 counts as 255 instead of wrapping.
int MaxStep(const std::vector<int8_t>& values, uint32_t from, uint32_t to) {
    int step = 0;
    for (uint32_t i = from + 1; i < to; ++i)
        step = std::max(step, std::abs(values[i] - values[i - 1]));
    return step;
}

}  // namespace

TEST(SampleSynth, LoopsJoinWithoutAStep) {
    struct Case {
        const char* what;
        SampleRecipe recipe;
    };
    std::vector<Case> cases;
    cases.push_back({"sine", Looped(Waveform::Sine, 32, 8)});
    cases.push_back({"band-limited saw", Looped(Waveform::Saw, 16, 64)});
    {
        SampleRecipe stack = Looped(Waveform::Saw, 16, 512);
        stack.generators[0].voices = 3;
        stack.generators[0].spreadCents = 14;  // detuned voices snap to whole cycles of the loop
        stack.filters.push_back({FilterKind::LowPass, 1300.0, 0.0, 0.0, 0.8});
        cases.push_back({"detuned, filtered saw stack", stack});
    }
    {
        SampleRecipe fm = Looped(Waveform::Fm, 32, 16);
        fm.generators[0].modulatorRatio = 3.5;  // half-integer: the loop needs an even cycle count
        fm.generators[0].index = 1.5;
        fm.generators[0].indexEnd = 1.5;
        cases.push_back({"inharmonic FM", fm});
    }
    {
        SampleRecipe pulse = Looped(Waveform::Pulse, 32, 32);
        pulse.generators[0].width = 0.3;
        pulse.amp = {0.001, 0.0, 0.01, 0.6};  // settled onto its sustain before the loop
        cases.push_back({"pulse with a decay to sustain", pulse});
    }
    {
        SampleRecipe noise =
            Looped(Waveform::Noise, 32, 64);  // not periodic: the crossfade joins it
        noise.filters.push_back({FilterKind::LowPass, 300.0, 0.0, 0.0, 0.7});
        cases.push_back({"low-passed noise", noise});
    }
    for (const Case& c : cases) {
        const SynthesisedSample s = SynthesiseSample(c.recipe);
        ASSERT_TRUE(s.loop) << c.what;
        // For example, a period-32 sine of 8 cycles must have a loop of 8 × 32 = 256 frames ending
        // at loopEnd.
        EXPECT_EQ(s.loopEnd - s.loopStart,
                  static_cast<uint32_t>(c.recipe.loopCycles * c.recipe.period))
            << c.what;
        // A size of loopEnd + 1 makes the guard frame the last value. ASSERT stops the test here,
        // before values[loopEnd] could be read out of range.
        ASSERT_EQ(s.values.size(), s.loopEnd + 1u) << c.what;
        // The guard frame after the loop repeats the loop's first frame for the interpolation.
        EXPECT_EQ(s.values[s.loopEnd], s.values[s.loopStart]) << c.what;
        // Going from the last loop frame to the first is no bigger a step than any inside the loop.
        const int seam = std::abs(s.values[s.loopStart] - s.values[s.loopEnd - 1]);
        // The bound is the loop's own largest step, so it scales with the waveform: a saw's steep
        // edge allows a bigger seam than a smooth sine does.
        EXPECT_LE(seam, MaxStep(s.values, s.loopStart, s.loopEnd)) << c.what;
    }
}

TEST(SampleSynth, NormalisesToTheRequestedPeak) {
    const double peaks[] = {1.0, 0.98, 0.5, 0.1};
    for (double peak : peaks) {
        SampleRecipe sine = Looped(Waveform::Sine, 64, 16);
        sine.peak = peak;
        const SynthesisedSample s = SynthesiseSample(sine);
        int maximum = 0;
        double sum = 0.0;
        // Only loop frames are measured, so the guard frame does not count twice.
        for (uint32_t i = s.loopStart; i < s.loopEnd; ++i) {
            maximum = std::max(maximum, std::abs(static_cast<int>(s.values[i])));
            sum += static_cast<double>(s.values[i]) * s.values[i];
        }
        // Values are int8_t, so full scale is 127, and the largest magnitude must be peak × 127
        // rounded half up: 0.98 gives 124.46, so 124, and 0.1 gives 12.7, so 13.
        EXPECT_EQ(maximum, static_cast<int>(std::floor(peak * 127.0 + 0.5))) << peak;
        const double rms = std::sqrt(sum / (s.loopEnd - s.loopStart));
        // The RMS of a sine is its peak over √2, about 89.8 for peak 1.0, within 0.6.
        EXPECT_NEAR(rms, peak * 127.0 / std::sqrt(2.0), 0.6) << peak;
    }
}

// An FM bell with loopCycles left at its default must come out unlooped and exactly 0.5 s long. It
// must end on a zero value, move in its first tenth, and stay within ±2 in its last tenth.
TEST(SampleSynth, OneShotsDecayAndEndInSilence) {
    SampleRecipe bell;
    bell.name = "bell";
    bell.period = 32;
    bell.baseNote = ParseNoteName("C-5");
    bell.seconds = 0.5;
    GeneratorRecipe fm;
    fm.waveform = Waveform::Fm;
    fm.modulatorRatio = 3.5;
    fm.index = 2.0;
    fm.indexDecay = 0.1;
    bell.generators.push_back(fm);
    bell.amp = {0.002, 0.0, 0.4, 0.0};
    const SynthesisedSample s = SynthesiseSample(bell);
    EXPECT_FALSE(s.loop);
    // The length is seconds × rate rounded half up; a rate of 22050, for example, would give 11025
    // frames.
    ASSERT_EQ(s.values.size(), static_cast<size_t>(std::floor(0.5 * s.rate + 0.5)));
    EXPECT_EQ(s.values.back(), 0);
    // Integer division rounds tenth down, so each of the head and tail windows holds at most a
    // tenth of the frames.
    const size_t tenth = s.values.size() / 10;
    // A nonzero step at the start shows the sound actually sounds; an all-silent sample would pass
    // the tail check too.
    EXPECT_GT(MaxStep(s.values, 0, static_cast<uint32_t>(tenth)), 0);
    int tail = 0;
    for (size_t i = s.values.size() - tenth; i < s.values.size(); ++i)
        tail = std::max(tail, std::abs(static_cast<int>(s.values[i])));
    EXPECT_LE(tail, 2);  // -60 dB after the decay time
}

// Two runs of one recipe must match value for value, and changing only the seed must change the
// output. This shows the seed chooses the noise and that one call leaves nothing behind that
// changes the next.
TEST(SampleSynth, SameRecipeSameBytesAndTheSeedChoosesTheNoise) {
    SampleRecipe snare;
    snare.name = "snare";
    snare.rate = 22050;
    snare.seconds = 0.1;
    GeneratorRecipe noise;
    noise.waveform = Waveform::Noise;
    snare.generators.push_back(noise);
    GeneratorRecipe tone;
    tone.waveform = Waveform::Sine;
    tone.frequency = 190;
    snare.generators.push_back(tone);
    snare.pitch = {7.0, 0.03};
    snare.filters.push_back({FilterKind::HighPass, 180.0, 2000.0, 0.05, 1.5});
    snare.drive = 2.0;
    snare.seed = 7;
    const SynthesisedSample a = SynthesiseSample(snare);
    const SynthesisedSample b = SynthesiseSample(snare);
    EXPECT_EQ(a.values, b.values);
    snare.seed = 8;
    EXPECT_NE(SynthesiseSample(snare).values, a.values);
}

TEST(SampleSynth, PeriodGivesTheCycleLength) {
    // A looped sine of period 40: every cycle crosses zero upward once, 40 frames apart.
    const SynthesisedSample s = SynthesiseSample(Looped(Waveform::Sine, 40, 10));
    // The rate must be NoteFrequency(49) times the period, so that one cycle of period frames
    // plays at that frequency.
    EXPECT_NEAR(s.rate, NoteFrequency(49) * 40.0, 1e-9);
    int upward = 0;
    // Starting at loopStart + 1 counts only crossings whose two frames both lie in the loop. Ten
    // cycles of 40 frames make 400 frames, with exactly 10 upward crossings.
    for (uint32_t i = s.loopStart + 1; i < s.loopEnd; ++i)
        upward += (s.values[i - 1] < 0 && s.values[i] >= 0) ? 1 : 0;
    EXPECT_EQ(upward, 10);
}

// For each case, TuningForRate must give a tuning in 0..255 for which PlaybackRate lands within
// 100/128 cents of the asked-for rate. The first three cases also pin exact results: doubling 8363
// to 16726 raises relativeNote by 12 with the same tuning, and raising the base note by 12 lowers
// it by 12.
TEST(SampleTuning, PlaysTheBaseNoteAtTheSampleRate) {
    struct Case {
        double rate;
        int baseNote;
        int relativeNote;  // -1000: not checked
        uint32_t tuning;
    };
    const Case cases[] = {
        {8363.0, 49, 0, 128},    // the player's reference
        {16726.0, 49, 12, 128},  // an octave up
        {8363.0, 61, -12, 128},
        {NoteFrequency(49) * 32.0, 49, -1000, 0},
        {22050.0, ParseNoteName("F#4"), -1000, 0},
        {2093.0, ParseNoteName("C-2"), -1000, 0},
    };
    for (const Case& c : cases) {
        const SampleTuning t = TuningForRate(c.rate, c.baseNote);
        if (c.relativeNote != -1000) {
            EXPECT_EQ(t.relativeNote, c.relativeNote) << c.rate;
            EXPECT_EQ(t.tuning, c.tuning) << c.rate;
        }
        // Within half a tuning step (1/128 semitone) of the wanted rate.
        const double cents = 1200.0 * std::log2(PlaybackRate(t, c.baseNote) / c.rate);
        // The 1e-9 of slack absorbs rounding in log2 when a result sits exactly on the limit.
        EXPECT_LE(std::fabs(cents), 100.0 / 128.0 + 1e-9) << c.rate;
        EXPECT_LE(t.tuning, 255u);
    }
}

// x sweeps -40..40 in steps of 0.173. tanh gets x/8, keeping its argument within ±5. exp is
// compared by ratio because its values span many magnitudes, and log gets |x| + 1e-3 so its
// argument is never zero.
TEST(SynthMath, AgreesWithTheLibraryFunctions) {
    for (double x = -40.0; x <= 40.0; x += 0.173) {
        EXPECT_NEAR(SynthSin(x), std::sin(x), 1e-10) << x;
        EXPECT_NEAR(SynthCos(x), std::cos(x), 1e-10) << x;
        EXPECT_NEAR(SynthTanh(x / 8.0), std::tanh(x / 8.0), 1e-12) << x;
        EXPECT_NEAR(SynthExp(x) / std::exp(x), 1.0, 1e-13) << x;
        EXPECT_NEAR(SynthLog(std::fabs(x) + 1e-3), std::log(std::fabs(x) + 1e-3), 1e-13) << x;
    }
    EXPECT_NEAR(SynthTan(1.2), std::tan(1.2), 1e-10);
    // Far below the double range, SynthExp must give exactly 0.0, because the comparison here is
    // exact.
    EXPECT_EQ(SynthExp(-1000.0), 0.0);
    EXPECT_DOUBLE_EQ(SynthExp2(10.0), 1024.0);
}
