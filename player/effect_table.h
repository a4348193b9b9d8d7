#pragma once

#include <array>
#include <cstdint>

class ModulePlayer;

// An effect command handler: works on the player's currentChannel with the parameter byte.
using CommandHandler = void (*)(ModulePlayer& player, uint8_t parameter);

// Handlers indexed by command number 0..108; numbers without a command (0, 25, 41 to 95, 104)
// hold null. The row processing calls entry cellEffect1 with cellParam1, then entry cellEffect2
// with cellParam2. Each handler applies its command's parameter memory before it acts.
constexpr uint32_t EffectCommandCount = 109;
extern const std::array<CommandHandler, EffectCommandCount> EffectTable;
