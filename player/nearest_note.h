#pragma once

#include <cstdint>

// The note of PeriodTable whose period lies nearest to period; an exact tie goes to the higher
// note. 0 when period lies above the first entry or not above the last one.
uint8_t NearestNote(uint16_t period);
