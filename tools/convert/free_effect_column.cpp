/*
 * Fills the first empty command slot of a converted cell, effect1 before effect2.
 */
#include "tools/convert/free_effect_column.h"

bool HasFreeEffectColumn(const PatternCell& cell) {
    return (cell.effect1 & CellEffectMask) == 0 || cell.effect2 == 0;
}

bool AddEffectCommand(PatternCell& cell, uint8_t command, uint8_t param) {
    if ((cell.effect1 & CellEffectMask) == 0) {
        // ORing keeps effect1's bits outside CellEffectMask, whose command part was just found
        // zero.
        cell.effect1 |= command;
        cell.param1 = param;
        return true;
    }
    if (cell.effect2 == 0) {
        cell.effect2 = command;
        cell.param2 = param;
        return true;
    }
    return false;
}
