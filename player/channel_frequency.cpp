/*
 * Turns a period into the current channel's frequency, stores it and, when the channel has a
 * voice, sends it there.
 */
#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_player.h"

void ModulePlayer::SetChannelFrequency(uint16_t period) {
    ChannelState* channel = currentChannel;
    channel->frequency = FrequencyFromPeriod(period);
    if (channel->voice != nullptr)
        channel->voice->owner->setVoiceFrequency(channel->voice, channel->frequency);
}
