// The effect ticks of a row: every armed continuous effect of every channel, in a fixed order.
#include "player/module_player.h"

void ModulePlayer::ApplyTickEffects()
{
    for (uint32_t i = 0; i < channelCount; ++i) {
        // Every step routine reaches its channel through currentChannel, so it must point at
        // channel i before any of them runs.
        currentChannel = &channels[i];
        const ChannelState& channel = channels[i];
        if (channel.arpeggioActive) ArpeggioStep();
        if (channel.slideUpActive) SlidePeriodDown(channel.slideUpAmount);
        if (channel.slideDownActive) SlidePeriodUp(channel.slideDownAmount);
        // Volume slide amounts are scaled by four, so an amount of 3 moves the volume by 12 each
        // tick.
        if (channel.volumeUpActive) VolumeUp(channel.volumeUpAmount * 4);
        if (channel.volumeDownActive) VolumeDown(channel.volumeDownAmount * 4);
        if (channel.portamentoActive) PortamentoStep();
        if (channel.vibratoActive) VibratoStep();
        if (channel.tremoloActive) TremoloStep();
        // The interval and the cut tick double as switches: zero leaves the step out.
        if (channel.retriggerInterval != 0) RetriggerStep();
        if (channel.cutTick != 0) NoteCutStep();
        if (channel.delayActive) NoteDelayStep();
        if (channel.tremorActive) TremorStep();
        if (channel.panLeftActive || channel.panRightActive) PanningSlideStep();
        if (channel.globalUpActive || channel.globalDownActive) GlobalVolumeSlideStep();
    }
    // Cleared after the last channel, so the pointer names a channel only while the loop runs.
    currentChannel = nullptr;
}
