/*
 * Makes a converted song loop back to its restart position the way the source trackers do.
 * RunsOffTheEnd checks whether the walk's last row leaves its pattern with no jump and whether
 * only invalid entries follow its order. If so, JumpToRestartPosition writes a PositionJump into
 * the first channel of that row in out that accepts one. If that row's pattern is shared with
 * other orders, it is duplicated first so that they do not jump too. Each failure is logged to the
 * report with its order and row.
 */
#include "tools/convert/restart_jump.h"

#include <algorithm>
#include <string>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tools/convert/cell_flow.h"
#include "tools/convert/free_effect_column.h"

namespace {

// Whether the song, after its last row played, would run past the end of the order list (rather
// than going back by a jump).
bool RunsOffTheEnd(const TrackerModule& song, const PlayedRow& last) {
    const TrackerPattern& pattern = song.patterns[last.pattern];
    // The row leaves its pattern if it is the pattern's last row or if any channel breaks.
    bool leaves = last.row + 1 >= pattern.rows;
    for (uint32_t c = 0; c < song.channels; ++c) {
        const CellFlow f = FlowOf(song.format, pattern.cells[last.row * song.channels + c]);
        // A jump in any channel sends the song elsewhere, so nothing is needed, even when a break
        // is also present.
        if (f.jump) return false;
        if (f.patternBreak) leaves = true;
    }
    if (!leaves) return false;
    // Any later order naming an existing pattern would still be played. Only out-of-range entries
    // after the last order count as the end.
    for (size_t o = last.order + 1; o < song.orders.size(); ++o) {
        if (song.orders[o] < song.patterns.size()) return false;
    }
    return true;
}

}  // namespace

void JumpToRestartPosition(const TrackerModule& song, const std::vector<PlayedRow>& played,
                           ModuleContent& out, ConversionReport& report) {
    // Restart position 0 is already where our player goes, and positions past the order list
    // cannot be jumped to.
    if (song.restartPosition == 0 || song.restartPosition >= out.orders.size() || played.empty())
        return;
    const PlayedRow& last = played.back();
    if (last.order >= out.orders.size() || !RunsOffTheEnd(song, last)) return;
    const std::string where =
        "order " + std::to_string(last.order) + " row " + std::to_string(last.row);
    uint32_t pattern = out.orders[last.order];
    // Guards against a walk row that lies outside the converted pattern.
    if (last.row >= out.patterns[pattern].rows) return;
    // Another order also plays this pattern, so the jump goes into a private copy that only this
    // order uses.
    if (std::count(out.orders.begin(), out.orders.end(), pattern) > 1) {
        // The copy would be numbered out.patterns.size(), which must stay below OrderSkip.
        if (out.patterns.size() >= OrderSkip) {
            report.note(
                "restart position (no room for the pattern that jumps there; the song "
                "restarts at its first order)",
                where);
            return;
        }
        out.patterns.push_back(out.patterns[pattern]);
        pattern = static_cast<uint32_t>(out.patterns.size() - 1);
        out.orders[last.order] = pattern;
    }
    // Channels are tried in order. The first one that takes the command ends the function.
    for (uint32_t c = 0; c < song.channels; ++c) {
        if (AddEffectCommand(out.patterns[pattern].cell(last.row, c, song.channels),
                             static_cast<uint8_t>(EffectCommand::PositionJump),
                             static_cast<uint8_t>(song.restartPosition)))
            return;
    }
    // Reached only when no channel's cell on that row accepted the jump.
    report.note(
        "restart position (no free effect column on the last row; the song restarts at "
        "its first order)",
        where);
    return;
}
