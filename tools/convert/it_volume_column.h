#pragma once
// Impulse Tracker's volume column: a volume 0..64, a panning 0..64, or one of its small effects
// a..h (fine and plain volume slides, pitch slides, tone portamento, vibrato depth).
#include <cstdint>

#include "tools/convert/effect_mapping.h"

MappedVolumeColumn MapItVolumeColumn(uint8_t byte);
