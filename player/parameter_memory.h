#pragma once

#include <cstdint>

#include "player/channel_state.h"
#include "player/module_player.h"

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

// The parameter-memory rule on one remembered field, with enabled the command's bit of its mask
// word: when it is set, a value of 0 (a parameter of 0) takes the remembered value and any other
// value is remembered; when it is clear the value passes unchanged and nothing is remembered.
template <typename Field>
Field RecallValue(uint32_t enabled, Field& memory, Field value) {
    if (enabled == 0) return value;
    if (value == 0) return memory;
    memory = value;
    return value;
}

// The rule Memory for the current channel: the value a command works with is the parameter times
// scale, or what the channel remembered. Memory is a constant, so only the field it names and the
// mask word it reads are left in the code.
template <const ParameterMemory& Memory>
uint16_t RecallParameter(ModulePlayer& player, uint8_t parameter) {
    // A value is 0 exactly when its parameter is.
    static_assert(Memory.scale != 0 && 255u * Memory.scale <= UINT16_MAX, "scale fits 16 bits");
    const uint16_t value = static_cast<uint16_t>(parameter * Memory.scale);
    if constexpr (Memory.mask == MemoryMask::None) {
        return value;
    } else {
        const uint32_t mask =
            Memory.mask == MemoryMask::A ? player.memoryMaskA : player.memoryMaskB;
        ChannelState& channel = *player.currentChannel;
        if constexpr (Memory.byteField != nullptr) {
            return RecallValue<uint8_t>(mask & Memory.bit, channel.*Memory.byteField,
                                        static_cast<uint8_t>(value));
        } else {
            return RecallValue(mask & Memory.bit, channel.*Memory.wordField, value);
        }
    }
}
