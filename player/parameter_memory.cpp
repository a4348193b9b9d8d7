#include "player/parameter_memory.h"

#include "player/module_player.h"

uint16_t RecallParameter(ModulePlayer& player, const ParameterMemory& memory, uint8_t parameter) {
    const uint16_t value = static_cast<uint16_t>(parameter * memory.scale);
    uint32_t mask = 0;
    if (memory.mask == MemoryMask::A) mask = player.memoryMaskA;
    if (memory.mask == MemoryMask::B) mask = player.memoryMaskB;
    if ((mask & memory.bit) == 0) return value;

    ChannelState& channel = *player.currentChannel;
    if (memory.byteField != nullptr) {
        if (parameter == 0) return channel.*memory.byteField;
        channel.*memory.byteField = static_cast<uint8_t>(value);
    } else {
        if (parameter == 0) return channel.*memory.wordField;
        channel.*memory.wordField = value;
    }
    return value;
}
