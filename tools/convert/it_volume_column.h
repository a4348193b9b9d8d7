#pragma once
// Impulse Tracker's volume column: a volume 0..64, a panning 0..64, or one of its small effects
// a..h (fine and plain volume slides, pitch slides, tone portamento, vibrato depth).
#include <cstdint>
#include <vector>

#include "tools/convert/effect_mapping.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

// The column's byte as stored; a slide of 0 is no command (its memory is resolved before).
MappedVolumeColumn MapItVolumeColumn(uint8_t byte);

// IT's volume-column slides of 0 repeat a remembered value: a..d the column's own last slide,
// e and f the pitch slide that E and F share, g the tone portamento speed of G. Walks the song in
// play order (the letters' parameters already explicit in `patterns`) and writes the value into
// each such cell; a row played with different values keeps the first.
std::vector<TrackerPattern> ResolveItVolumeColumnMemory(const TrackerModule& song,
                                                        std::vector<TrackerPattern> patterns,
                                                        const std::vector<PlayedRow>& played);
