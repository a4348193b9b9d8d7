/*
 * Applies a command's parameter-memory rule. It scales the parameter and checks the command's bit
 * in the chosen mask word, then recalls or stores the value through a field of the current
 * channel.
 */
#include "player/parameter_memory.h"

namespace {

template <typename Field>
Field RecallValue(Field& memory, Field value) {
    // Zero takes the stored value, and any other value replaces it.
    if (value == 0) return memory;
    memory = value;
    return value;
}

}  // namespace

uint16_t RecallParameter(ModulePlayer& player, MemoryRule rule, uint8_t parameter) {
    // Example: parameter 0x12 with shift 2 gives 0x48.
    const uint16_t value = static_cast<uint16_t>(parameter << rule.shift);
    uint32_t mask = 0;
    if (rule.mask == MemoryMask::A) mask = player.memoryMaskA;
    if (rule.mask == MemoryMask::B) mask = player.memoryMaskB;
    if (((mask >> rule.bitIndex) & 1) == 0) return value;
    // currentChannel must be set, since the field is found by offset from it.
    uint8_t* field = reinterpret_cast<uint8_t*>(player.currentChannel) + rule.offset;
    if (rule.shift != 0) return RecallValue(*reinterpret_cast<uint16_t*>(field), value);
    return RecallValue(*field, static_cast<uint8_t>(value));
}
