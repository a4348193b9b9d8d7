#pragma once

#include <cstdint>

#include "player/channel_state.h"

class ModulePlayer;

// Which of the player's mask words holds a command's memory bit.
enum class MemoryMask : uint8_t {
    None,  // the command has no parameter memory
    A,     // memoryMaskA: commands 1 to 40 and the two global-slide helpers
    B,     // memoryMaskB: the combined commands 96 to 108
};

// Where a command remembers its parameter. The remembered value is the parameter times scale,
// the amount or offset that some commands derive from it; exactly one of the fields is set.
struct ParameterMemory {
    MemoryMask mask;
    uint32_t bit;
    uint8_t ChannelState::*byteField;
    uint16_t ChannelState::*wordField;
    uint16_t scale;
};

// The memoryMaskA bits of the two global-slide helpers, past the bits of commands 1 to 40; a song
// that remembers command 103's parameter usually wants them as well.
constexpr uint32_t GlobalSlideUpBit = 0x800000;
constexpr uint32_t GlobalSlideDownBit = 0x1000000;

constexpr ParameterMemory NoMemory{MemoryMask::None, 0, nullptr, nullptr, 1};

constexpr ParameterMemory MemoryA(uint32_t bit, uint8_t ChannelState::*field) {
    return {MemoryMask::A, bit, field, nullptr, 1};
}

constexpr ParameterMemory MemoryA(uint32_t bit, uint16_t ChannelState::*field, uint16_t scale) {
    return {MemoryMask::A, bit, nullptr, field, scale};
}

constexpr ParameterMemory MemoryB(uint32_t bit, uint8_t ChannelState::*field) {
    return {MemoryMask::B, bit, field, nullptr, 1};
}

// The parameter-memory rule, for the current channel: the value a command works with is the
// parameter times scale. When the command's bit is set in its mask, a parameter of 0 takes the
// remembered value instead and any other parameter is remembered; when the bit is clear nothing
// is remembered.
uint16_t RecallParameter(ModulePlayer& player, const ParameterMemory& memory, uint8_t parameter);
