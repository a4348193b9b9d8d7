#pragma once
// The rows a tracker song plays in one pass, in order, for measuring how much of the song a
// feature touches and for timing its rows. The walk follows the order list, pattern breaks and
// forward position jumps, and ends where the song would repeat a row it has played (a backward jump
// or the end of the order list); pattern loops and pattern delays count their rows once.
#include <cstdint>
#include <vector>

#include "tools/convert/tracker_module.h"

struct PlayedRow {
    uint32_t pattern = 0;
    uint32_t row = 0;
    uint8_t tempo = 125;  // the source tempo in effect on this row
    uint32_t order = 0;   // the order position the row is played at
    uint8_t speed = 6;    // the source speed (ticks per row) in effect on this row
};

std::vector<PlayedRow> WalkSong(const TrackerModule& song);
