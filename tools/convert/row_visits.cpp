#include "tools/convert/row_visits.h"

#include "tools/convert/cell_flow.h"

namespace {
// Pattern loops nested in several channels multiply; this bounds the visits (more than an hour
// of rows at the usual speeds).
constexpr size_t kMaxVisits = 1u << 16;
}  // namespace

std::vector<RowVisit> RowVisits(const TrackerModule& song, const std::vector<PlayedRow>& played) {
    std::vector<RowVisit> visits;
    // Per channel: the walk index a loop goes back to, and the repeats it has left.
    std::vector<uint32_t> loopStart(song.channels, 0), loopsLeft(song.channels, 0);
    uint32_t i = 0;
    bool loopedBack = false;
    while (i < played.size() && visits.size() < kMaxVisits) {
        const PlayedRow& r = played[i];
        // A loop can only go back within the pattern being played: entering another order
        // (or leaving this one by a break) starts the marks afresh.
        if (i == 0 ||
            (!loopedBack && (played[i - 1].order != r.order || played[i - 1].row + 1 != r.row))) {
            loopStart.assign(song.channels, i);
            loopsLeft.assign(song.channels, 0);
        }
        uint32_t delay = 0, next = i + 1;
        for (uint32_t c = 0; c < song.channels; ++c) {
            const CellFlow f =
                FlowOf(song.format, song.patterns[r.pattern].cells[r.row * song.channels + c]);
            if (f.patternDelay > delay) delay = f.patternDelay;
            if (!f.loop) continue;
            const uint32_t x = f.loopCount;
            if (x == 0) {
                loopStart[c] = i;
            } else if (loopsLeft[c] == 0 || --loopsLeft[c] > 0) {
                if (loopsLeft[c] == 0) loopsLeft[c] = x;
                next = loopStart[c];
            }
        }
        visits.push_back(RowVisit{i, r.speed * (1 + delay)});
        loopedBack = next <= i;
        i = next;
    }
    return visits;
}
