#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_player.h"

// The voice volume is the channel volume (with the tremolo offset) scaled by the volume envelope,
// the fade-out, the master volume and the global volume. Everything at full gives 252.
void ModulePlayer::SetChannelVolume(uint8_t channelVolume) {
    ChannelState* channel = currentChannel;
    if (channel->voice == nullptr) return;
    int32_t t = static_cast<int32_t>(channelVolume) + channel->tremoloOffset;
    if (t < 0) t = 0;
    if (t > 255) t = 255;
    uint32_t a = (static_cast<uint32_t>(channel->envelopeVolume) * channel->fadeVolume *
                  static_cast<uint32_t>(t)) >> 16;
    uint32_t voiceVolume = (a * masterVolume * globalVolume) >> 23;
    channel->voice->owner->setVoiceVolume(channel->voice, static_cast<uint8_t>(voiceVolume));
}

void ModulePlayer::RefreshAllVolumes() {
    ChannelState* previous = currentChannel;
    for (uint32_t i = 0; i < channelCount; ++i) {
        currentChannel = &channels[i];
        SetChannelVolume(currentChannel->volume);
    }
    currentChannel = previous;
}

void ModulePlayer::VolumeUp(int32_t amount) {
    int32_t volume = currentChannel->volume + amount;
    currentChannel->volume = static_cast<uint8_t>(volume > 255 ? 255 : volume);
    SetChannelVolume(currentChannel->volume);
}

void ModulePlayer::VolumeDown(int32_t amount) {
    int32_t volume = currentChannel->volume - amount;
    currentChannel->volume = static_cast<uint8_t>(volume < 0 ? 0 : volume);
    SetChannelVolume(currentChannel->volume);
}
