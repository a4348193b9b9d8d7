// Global volume commands, the two global-slide helpers and their tick step.
#include <algorithm>

#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_memory.h"
#include "player/parameter_nibbles.h"

namespace {

constexpr int32_t MaxGlobalVolume = 255;

constexpr ParameterMemory GlobalSlideUpMemory =
    MemoryA(GlobalSlideUpBit, VX_MEMORY_FIELD(memoryGlobalUp));
constexpr ParameterMemory GlobalSlideDownMemory =
    MemoryA(GlobalSlideDownBit, VX_MEMORY_FIELD(memoryGlobalDown));
static_assert(RuleFits(GlobalSlideUpMemory) && RuleFits(GlobalSlideDownMemory));

}  // namespace

// Command 14: the global volume, 0..255; the voices take the new global volume at the end of the
// tick.
void SetGlobalVolume(ModulePlayer& player, uint16_t value) {
    player.globalVolume = static_cast<uint8_t>(value);
}

// Command 103: slide the global volume up by x, or down by y when x is 0.
void GlobalVolumeSlide(ModulePlayer& player, uint16_t value) {
    if (HighNibble(value) != 0) {
        GlobalSlideUp(player, HighNibble(value));
    } else {
        GlobalSlideDown(player, LowNibble(value));
    }
}

// The global volume rises by amount * 4 on every further tick of the row.
void GlobalSlideUp(ModulePlayer& player, uint8_t amount) {
    ChannelState& channel = *player.currentChannel;
    channel.globalUpAmount =
        static_cast<uint8_t>(RecallParameter(player, RuleOf(GlobalSlideUpMemory), amount));
    channel.globalUpActive = 1;
}

// The global volume falls by amount * 4 on every further tick of the row.
void GlobalSlideDown(ModulePlayer& player, uint8_t amount) {
    ChannelState& channel = *player.currentChannel;
    channel.globalDownAmount =
        static_cast<uint8_t>(RecallParameter(player, RuleOf(GlobalSlideDownMemory), amount));
    channel.globalDownActive = 1;
}

// A global slide armed on several channels applies once per channel.
void ModulePlayer::GlobalVolumeSlideStep() {
    const ChannelState& channel = *currentChannel;
    if (channel.globalUpActive) {
        globalVolume = static_cast<uint8_t>(
            std::min(globalVolume + channel.globalUpAmount * 4, MaxGlobalVolume));
        RefreshAllVolumes();
    }
    if (channel.globalDownActive) {
        globalVolume =
            static_cast<uint8_t>(std::max(globalVolume - channel.globalDownAmount * 4, 0));
        RefreshAllVolumes();
    }
}
