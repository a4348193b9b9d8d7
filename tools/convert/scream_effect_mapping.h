#pragma once
// How the effects of the ScreamTracker family (S3M and IT: the letters A..Z, with the S
// sub-commands in the parameter's high nibble) map onto our effect commands and their scales.
// IT plays most of them as ScreamTracker 3 does; the dialect names where it differs.
#include <cstdint>

#include "tools/convert/effect_mapping.h"
#include "tools/convert/tracker_module.h"

struct ScreamDialect {
    TrackerFormat format = TrackerFormat::S3M;  // S3M or IT
    bool oldEffects = false;                    // IT: ScreamTracker-compatible old effects
    bool compatibleGxx = false;                 // IT: Gxx has a memory of its own
    bool linearSlides = false;                  // IT: linear pitch slides (LinearMode)

    static ScreamDialect Of(const TrackerModule& song);
};

// The letters as both formats number them in TrackerCell.effect (A = 1 .. Z = 26).
constexpr uint8_t ScreamLetter(char c) {
    return static_cast<uint8_t>(c - 'A' + 1);
}

// A pattern effect; effect 0 with any parameter is no command.
MappedEffect MapScreamEffect(const ScreamDialect& dialect, uint8_t effect, uint8_t param);

// The parameter of a volume slide (Dxy, and the slide of Kxy and Lxy) as our VolumeSlideEx reads
// it. Both trackers slide down by y when both nibbles are set and neither is F; VolumeSlideEx
// would slide up by x finely, so such a parameter becomes 0y.
uint8_t ScreamVolumeSlideParameter(uint8_t param);

// Parameter-memory masks. The source trackers' memory is mostly resolved into explicit parameters
// (scream_effect_memory.h); these cover what the resolution cannot reach.
uint32_t ScreamMemoryMaskA(const ScreamDialect& dialect);
uint32_t ScreamMemoryMaskB(const ScreamDialect& dialect);
