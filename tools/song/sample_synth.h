#pragma once

#include <cstdint>
#include <vector>

#include "tools/song/sample_recipe.h"

// A sample rendered from its recipe: signed 8-bit values at `rate` Hz. A looped sample holds its
// loop on whole cycles of every generator, crossfaded into the audio before it, and one guard
// frame after loopEnd equal to the frame at loopStart, so that the mixer's interpolation across
// the loop end meets the value the loop continues with.
struct SynthesisedSample {
    std::vector<int8_t> values;
    double rate = 0.0;  // exact rate; the player's tuning is derived from it
    bool loop = false;
    uint32_t loopStart = 0;  // frames
    uint32_t loopEnd = 0;    // frames, exclusive
};

// The rate at which a recipe is rendered: its own rate, or the base note's frequency × period.
double RecipeRate(const SampleRecipe& recipe);

// Renders the recipe in floating point, before normalisation and quantisation; for a looped
// recipe the loop seam is already crossfaded. loopStart/loopEnd are set as in SynthesisedSample.
std::vector<double> RenderRecipe(const SampleRecipe& recipe, uint32_t& loopStart,
                                 uint32_t& loopEnd);

SynthesisedSample SynthesiseSample(const SampleRecipe& recipe);
