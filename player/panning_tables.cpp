/*
 * The signed table is the position table rotated by eight entries.
 */
#include "player/panning_tables.h"

const std::array<int8_t, PanningTableSize> PanningPositionTable = {
    -127, -110, -93, -76, -59, -42, -25, -8, 9, 26, 43, 60, 77, 94, 111, 127,
};

const std::array<int8_t, PanningTableSize> PanningSignedTable = {
    9, 26, 43, 60, 77, 94, 111, 127, -127, -110, -93, -76, -59, -42, -25, -8,
};
