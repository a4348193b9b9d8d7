#pragma once

#include <cstddef>
#include <cstdint>

#include "player/channel_state.h"
#include "player/module_player.h"

// Which of the player's mask words holds a command's memory bit.
enum class MemoryMask : uint8_t {
    None,  // the command has no parameter memory
    A,     // memoryMaskA: commands 1 to 40 and the two global-slide helpers
    B,     // memoryMaskB: the combined commands 96 to 108
};

// A field of ChannelState that remembers a parameter: its offset and its size (1 or 2 bytes).
struct MemoryField {
    uint8_t offset;
    uint8_t size;
};
#define VX_MEMORY_FIELD(name)                                    \
    MemoryField {                                                \
        offsetof(ChannelState, name), sizeof(ChannelState::name) \
    }

// Where a command remembers its parameter. The remembered value is the parameter times scale,
// the amount or offset that some commands derive from it (in a 16-bit field).
struct ParameterMemory {
    MemoryMask mask;
    uint32_t bit;
    MemoryField field;
    uint16_t scale;
};

// The memoryMaskA bits of the two global-slide helpers, past the bits of commands 1 to 40; a song
// that remembers command 103's parameter usually wants them as well.
constexpr uint32_t GlobalSlideUpBit = 0x800000;
constexpr uint32_t GlobalSlideDownBit = 0x1000000;

constexpr ParameterMemory NoMemory{MemoryMask::None, 0, {0, 1}, 1};

constexpr ParameterMemory MemoryA(uint32_t bit, MemoryField field, uint16_t scale = 1) {
    return {MemoryMask::A, bit, field, scale};
}

constexpr ParameterMemory MemoryB(uint32_t bit, MemoryField field) {
    return {MemoryMask::B, bit, field, 1};
}

// A memory rule as the player reads it: four bytes, so that one table entry per command holds
// it beside the command's routine and one routine applies every rule.
struct MemoryRule {
    MemoryMask mask;
    uint8_t bitIndex;  // the command's bit in the mask word
    uint8_t offset;    // the remembered field
    uint8_t shift;     // the scale as a shift; a scaled value is remembered in 16 bits
};

constexpr MemoryRule RuleOf(const ParameterMemory& memory) {
    uint8_t bitIndex = 0;
    while (bitIndex < 31 && (memory.bit >> bitIndex) > 1) ++bitIndex;
    uint8_t shift = 0;
    while ((1u << shift) < memory.scale) ++shift;
    return {memory.mask, bitIndex, memory.field.offset, shift};
}

// A rule is exact when its bit is one bit, its scale a power of two that fits 16 bits with any
// parameter, and its field 16 bits wide exactly when the value is scaled.
constexpr bool RuleFits(const ParameterMemory& memory) {
    const MemoryRule rule = RuleOf(memory);
    return (memory.mask == MemoryMask::None || memory.bit == 1u << rule.bitIndex) &&
           memory.scale == 1u << rule.shift && rule.shift <= 8 &&
           (memory.mask == MemoryMask::None || (memory.field.size == 2) == (rule.shift != 0));
}

// The parameter-memory rule on the current channel: the value a command works with is the
// parameter times the scale. When the command's bit of its mask word is set, a value of 0 (a
// parameter of 0) takes the remembered value and any other value is remembered; when it is clear
// the value passes unchanged and nothing is remembered.
uint16_t RecallParameter(ModulePlayer& player, MemoryRule rule, uint8_t parameter);
