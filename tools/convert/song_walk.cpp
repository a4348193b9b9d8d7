#include "tools/convert/song_walk.h"

#include <set>
#include <utility>

namespace {
constexpr uint8_t kPositionJump = 0xB, kPatternBreak = 0xD, kSpeedOrTempo = 0xF;
constexpr uint8_t kFirstTempo = 32;  // Fxx below this sets the speed
}  // namespace

std::vector<PlayedRow> WalkSong(const TrackerModule& song) {
    std::vector<PlayedRow> played;
    std::set<std::pair<uint32_t, uint32_t>> seen;  // (order, row)
    uint8_t tempo = song.initialTempo, speed = song.initialSpeed;
    uint32_t order = 0, row = 0;
    while (order < song.orders.size()) {
        const uint32_t p = song.orders[order];
        if (p >= song.patterns.size() || row >= song.patterns[p].rows) {
            ++order;
            row = 0;
            continue;
        }
        if (!seen.insert({order, row}).second) break;
        bool jump = false, brk = false;
        uint32_t jumpOrder = 0, breakRow = 0;
        for (uint32_t c = 0; c < song.channels; ++c) {
            const TrackerCell& cell = song.patterns[p].cells[row * song.channels + c];
            if (cell.effect == kSpeedOrTempo && cell.param >= kFirstTempo) tempo = cell.param;
            if (cell.effect == kSpeedOrTempo && cell.param && cell.param < kFirstTempo)
                speed = cell.param;
            if (cell.effect == kPositionJump) {
                jump = true;
                jumpOrder = cell.param;
                breakRow = 0;  // a jump after a break goes on at row 0
            }
            if (cell.effect == kPatternBreak) {
                brk = true;
                breakRow = (cell.param >> 4) * 10u + (cell.param & 15u);
            }
        }
        played.push_back(PlayedRow{p, row, tempo, order, speed});
        if (jump || brk) {
            order = jump ? jumpOrder : order + 1;
            row = breakRow;
            // A break past the end of the pattern it reaches starts that pattern at row 0.
            if (order < song.orders.size() && song.orders[order] < song.patterns.size() &&
                row >= song.patterns[song.orders[order]].rows)
                row = 0;
        } else {
            ++row;
        }
    }
    return played;
}
