#pragma once

#include <cstdint>

class ModulePlayer;

// An effect command handler: works on the player's currentChannel with the parameter byte.
using CommandHandler = void (*)(ModulePlayer& player, uint8_t parameter);

// Handlers indexed by command number 0..108; numbers without a command hold null. The row
// processing calls entry cellEffect1 with cellParam1, then entry cellEffect2 with cellParam2.
constexpr uint32_t EffectCommandCount = 109;
extern const CommandHandler EffectTable[EffectCommandCount];
