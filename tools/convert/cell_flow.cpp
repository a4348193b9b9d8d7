/*
 * Turns one cell's effect into a CellFlow, reading the XM and MOD effect numbers or the S3M and IT
 * letters. Each effect sets only its own fields, and every other field keeps its default, which
 * means unchanged.
 */
#include "tools/convert/cell_flow.h"

#include "tools/convert/scream_effect_mapping.h"

namespace {

// XM and MOD: Bxx, Dxy (two decimal digits), Fxx (below 32 the speed), E6x and EEx.
constexpr uint8_t kPositionJump = 0xB, kPatternBreak = 0xD, kExtended = 0xE, kSpeedOrTempo = 0xF;
// These are the sub-commands in the high nibble of the Exy parameter.
constexpr uint8_t kPatternLoop = 0x6, kPatternDelay = 0xE;
constexpr uint8_t kFirstTempo = 32;

CellFlow XmFlow(const TrackerCell& cell) {
    CellFlow f;
    const uint8_t x = cell.param >> 4, y = cell.param & 15;
    switch (cell.effect) {
        case kPositionJump:
            f.jump = true;
            f.jumpOrder = cell.param;
            break;
        case kPatternBreak:
            f.patternBreak = true;
            // Two decimal digits: a parameter of 0x12 breaks to row 12, not 18.
            f.breakRow = x * 10u + y;
            break;
        case kSpeedOrTempo:
            // Example: F1F sets speed 31 and F20 sets tempo 32. F00 sets speed 0, which CellFlow
            // reads as unchanged.
            if (cell.param >= kFirstTempo)
                f.tempo = cell.param;
            else
                f.speed = cell.param;
            break;
        case kExtended:
            if (x == kPatternLoop) {
                f.loop = true;
                f.loopCount = y;
            }
            if (x == kPatternDelay) f.patternDelay = y;
            break;
        default:
            break;
    }
    return f;
}

// S3M and IT: Axx, Bxx, Cxx (S3M two decimal digits, IT the row), Txx from 0x20, SBx, SEx.
CellFlow ScreamFlow(TrackerFormat format, const TrackerCell& cell) {
    CellFlow f;
    const uint8_t x = cell.param >> 4, y = cell.param & 15;
    // Each check is separate; at most one can match, since the cell has one effect. A00 gives
    // speed 0, meaning unchanged.
    if (cell.effect == ScreamLetter('A')) f.speed = cell.param;
    // Txx below 32 sets nothing.
    if (cell.effect == ScreamLetter('T') && cell.param >= kFirstTempo) f.tempo = cell.param;
    if (cell.effect == ScreamLetter('B')) {
        f.jump = true;
        f.jumpOrder = cell.param;
    }
    if (cell.effect == ScreamLetter('C')) {
        f.patternBreak = true;
        // In IT, 0x12 is row 18; in S3M, it is row 12.
        f.breakRow = format == TrackerFormat::IT ? cell.param : x * 10u + y;
    }
    if (cell.effect == ScreamLetter('S') && x == 0xB) {
        f.loop = true;
        f.loopCount = y;
    }
    if (cell.effect == ScreamLetter('S') && x == 0xE) f.patternDelay = y;
    return f;
}

}  // namespace

CellFlow FlowOf(TrackerFormat format, const TrackerCell& cell) {
    // S3M and IT go through the letter mapping, and every other format uses the XM and MOD
    // numbers.
    return IsScreamFormat(format) ? ScreamFlow(format, cell) : XmFlow(cell);
}
