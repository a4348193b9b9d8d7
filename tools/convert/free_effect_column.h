#pragma once
// A converted cell has two command slots: the volume column's and the effect column's. The
// converter adds commands of its own (tempo changes, the jump back to the restart position) where
// one of them is free.
#include <cstdint>

#include "player/module_format.h"

bool HasFreeEffectColumn(const PatternCell& cell);

// Puts the command into the first free slot, the volume column's first (it runs before the
// effect column's); false when both hold a command.
bool AddEffectCommand(PatternCell& cell, uint8_t command, uint8_t param);
