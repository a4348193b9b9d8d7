#include "player/nearest_note.h"

#include "player/pitch_tables.h"

uint8_t NearestNote(uint16_t period) {
    uint32_t i = 0;
    while (i < PeriodTableSize && PeriodTable[i] >= period) ++i;
    if (i == PeriodTableSize || i == 0) return 0;
    // Note i has the period at or above, note i + 1 the one below.
    uint32_t above = PeriodTable[i - 1] - period;
    uint32_t below = period - PeriodTable[i];
    return static_cast<uint8_t>(above < below ? i : i + 1);
}
