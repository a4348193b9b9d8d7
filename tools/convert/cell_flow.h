#pragma once
// What a source cell does to the course and timing of the song, whatever its format numbers the
// effects: a position jump, a pattern break, a speed or tempo, a pattern loop mark, a pattern
// delay.
#include <cstdint>

#include "tools/convert/tracker_module.h"

struct CellFlow {
    bool jump = false;
    uint32_t jumpOrder = 0;
    bool patternBreak = false;
    uint32_t breakRow = 0;
    uint8_t speed = 0;  // 0: unchanged
    uint8_t tempo = 0;  // 0: unchanged
    bool loop = false;  // a pattern loop mark: loopCount 0 marks the start
    uint8_t loopCount = 0;
    uint8_t patternDelay = 0;  // extra plays of the row
};

CellFlow FlowOf(TrackerFormat format, const TrackerCell& cell);
