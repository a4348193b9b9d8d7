#pragma once
// How the effects of FastTracker 2 (XM) and ProTracker (MOD) map onto our effect commands and
// their parameter scales, and which parameter memory each format gives them.
#include <cstdint>

#include "player/effect_command.h"
#include "tools/convert/tracker_module.h"

struct MappedEffect {
    uint8_t command = 0;  // 0 = no command
    uint8_t param = 0;
    // Set when the source effect has no exact equivalent: command is then the nearest one, or 0.
    const char* unsupported = nullptr;
};

// A command with its parameter; an effect without an exact equivalent and no command for it.
MappedEffect MappedCommand(EffectCommand command, uint8_t param);
MappedEffect UnsupportedEffect(const char* what);

// A pattern effect (XM effects 0..35, MOD effects 0..15; E and X carry a sub-command in the
// parameter's high nibble).
MappedEffect MapPatternEffect(TrackerFormat format, uint8_t effect, uint8_t param);

// The XM volume column: a channel volume, or an effect command, or nothing.
struct MappedVolumeColumn {
    bool hasVolume = false;
    uint8_t volume = 0;  // 0..255
    MappedEffect effect;
};
MappedVolumeColumn MapXmVolumeColumn(uint8_t byte);

// Parameter-memory masks that reproduce the source tracker's "parameter 0 repeats the last one".
uint32_t MemoryMaskAFor(TrackerFormat format);
uint32_t MemoryMaskBFor(TrackerFormat format);

// Source volume 0..64 on our 0..255 scale (64 becomes 255).
uint8_t ScaleVolume(uint32_t volume64);
