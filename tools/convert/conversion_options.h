#pragma once
// Choices a conversion leaves to the user.
#include <cstdint>

#include "tools/convert/pan_law.h"

// ProTracker's channels sit left, right, right, left. Both reference players keep a third of each
// side in the other (3:1); under our pan law a channel panning of 67% of the way to the side
// (about +-85) gives that. 100 pans them hard, 0 puts every channel in the centre.
constexpr uint32_t kDefaultStereoSeparation = 67;

struct ConversionOptions {
    uint32_t stereoSeparation = kDefaultStereoSeparation;  // MOD channel panning, percent 0..100
    PanLaw panLaw = PanLaw::Linear;                        // the balance the song is made for
};
