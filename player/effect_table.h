#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "player/effect_command.h"
#include "player/effect_handlers.h"
#include "player/parameter_memory.h"

// One effect command: its number, the three-letter mnemonic songs write it with, its routine and
// where it remembers its parameter. The player, the song compiler and the converter all read
// these entries, so a command is described once.
struct EffectDescriptor {
    EffectCommand command;
    const char* mnemonic;
    CommandAction action;
    ParameterMemory memory;
};

// The descriptors in command-number order.
extern const EffectDescriptor* const EffectDescriptorsBegin;
extern const EffectDescriptor* const EffectDescriptorsEnd;

// The descriptor of a command number or of a mnemonic (exact case), or null when there is none.
const EffectDescriptor* FindEffect(uint8_t number);
const EffectDescriptor* FindEffect(const char* mnemonic);

// The bits of every command of memory mask `mask`.
uint32_t AllMemoryBits(MemoryMask mask);
// The bits of `commands` in memory mask `mask`; commands of the other mask or without memory
// contribute nothing.
uint32_t MemoryBits(MemoryMask mask, std::initializer_list<EffectCommand> commands);

// A command as the row processing runs it: its routine and its memory rule.
struct CommandEntry {
    CommandAction action;
    MemoryRule rule;
};

// Command numbers run from 0 to 108; numbers without a command (0, 25, 41 to 95, 104) have no
// entry. The row processing runs command cellEffect1 with cellParam1, then cellEffect2 with
// cellParam2, through RunEffectCommand: the memory rule, then the routine.
constexpr uint32_t EffectCommandCount = 109;

// The entry of a command number, or null for a number without a command.
const CommandEntry* FindCommandEntry(uint8_t number);
