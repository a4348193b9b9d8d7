/*
 * Lists the rows a song plays by stepping through the order list. Each row's flow commands are
 * read across all channels to update tempo and speed and to choose the next position. A set of
 * visited (order, row) positions stops the walk at the first repeat.
 */
#include "tools/convert/song_walk.h"

#include <set>
#include <utility>

#include "tools/convert/cell_flow.h"

std::vector<PlayedRow> WalkSong(const TrackerModule& song) {
    std::vector<PlayedRow> played;
    std::set<std::pair<uint32_t, uint32_t>> seen;  // (order, row)
    uint8_t tempo = song.initialTempo, speed = song.initialSpeed;
    uint32_t order = 0, row = 0;
    while (order < song.orders.size()) {
        const uint32_t p = song.orders[order];
        // An order naming a missing pattern, or a row past its pattern's end, moves on to the next
        // order at row 0.
        if (p >= song.patterns.size() || row >= song.patterns[p].rows) {
            ++order;
            row = 0;
            continue;
        }
        if (!seen.insert({order, row}).second) break;
        bool jump = false, brk = false;
        uint32_t jumpOrder = 0, breakRow = 0;
        for (uint32_t c = 0; c < song.channels; ++c) {
            const CellFlow f = FlowOf(song.format, song.patterns[p].cells[row * song.channels + c]);
            if (f.tempo) tempo = f.tempo;
            if (f.speed) speed = f.speed;
            if (f.jump) {
                jump = true;
                jumpOrder = f.jumpOrder;
                breakRow = 0;  // a jump after a break goes on at row 0
            }
            if (f.patternBreak) {
                brk = true;
                breakRow = f.breakRow;
            }
        }
        played.push_back(PlayedRow{p, row, tempo, order, speed});
        if (jump || brk) {
            // When a jump and a break share a row, the walk goes to the jump's order, at the
            // break's row only if the break's channel comes after the jump's.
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
