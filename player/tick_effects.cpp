// The effect ticks of a row: every armed continuous effect of every channel, in a fixed order.
#include <algorithm>

#include "player/module_player.h"

namespace {

constexpr int32_t FullLeft = -127;
constexpr int32_t FullRight = 127;
constexpr int32_t MaxGlobalVolume = 255;

}  // namespace

void ModulePlayer::ApplyTickEffects()
{
    for (uint32_t i = 0; i < channelCount; ++i) {
        currentChannel = &channels[i];
        ChannelState& channel = channels[i];
        if (channel.arpeggioActive) ArpeggioStep();
        if (channel.slideUpActive) SlidePeriodDown(channel.slideUpAmount);
        if (channel.slideDownActive) SlidePeriodUp(channel.slideDownAmount);
        if (channel.volumeUpActive) VolumeUp(channel.volumeUpAmount * 4);
        if (channel.volumeDownActive) VolumeDown(channel.volumeDownAmount * 4);
        if (channel.portamentoActive) PortamentoStep();
        if (channel.vibratoActive) VibratoStep();
        if (channel.tremoloActive) TremoloStep();
        if (channel.retriggerInterval != 0) RetriggerStep();
        if (channel.cutTick != 0 && channel.cutTick == tick) {
            // The voice plays on, silent.
            channel.volume = 0;
            SetChannelVolume(0);
        }
        if (channel.delayActive) NoteDelayStep();
        if (channel.tremorActive) TremorStep();
        if (channel.panLeftActive) {
            SetChannelPanning(static_cast<int8_t>(std::max(channel.panning - channel.panLeftAmount, FullLeft)), 1);
        }
        if (channel.panRightActive) {
            SetChannelPanning(static_cast<int8_t>(std::min(channel.panning + channel.panRightAmount, FullRight)), 1);
        }
        // A global slide armed on several channels applies once per channel.
        if (channel.globalUpActive) {
            globalVolume = static_cast<uint8_t>(std::min(globalVolume + channel.globalUpAmount * 4, MaxGlobalVolume));
            RefreshAllVolumes();
        }
        if (channel.globalDownActive) {
            globalVolume = static_cast<uint8_t>(std::max(globalVolume - channel.globalDownAmount * 4, 0));
            RefreshAllVolumes();
        }
    }
    currentChannel = nullptr;
}
