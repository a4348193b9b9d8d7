#pragma once
// The rows of one pass of a song as they are heard, for timing it: the walk's rows with their
// pattern loops played out, each with the ticks it lasts (its speed, times the repeats of a
// pattern delay).
#include <cstdint>
#include <vector>

#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

struct RowVisit {
    uint32_t played = 0;  // index into the walk's rows
    uint32_t ticks = 0;
};

std::vector<RowVisit> RowVisits(const TrackerModule& song, const std::vector<PlayedRow>& played);
