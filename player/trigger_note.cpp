/*
 * Starts the current channel's note anew. Any voice the channel holds is stopped first, and the
 * note's sample is looked up. When the sample exists, its period and frequency are stored in the
 * channel, and a voice starts at startFrame with the channel's volume and panning.
 */
#include "audio/sound_system.h"
#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "player/module_player.h"
#include "player/sample_info.h"

void ModulePlayer::TriggerNote(uint32_t startFrame) {
    ChannelState& channel = *currentChannel;
    if (channel.voice != nullptr) {
        channel.voice->owner->stopVoice(channel.voice);
        channel.voice = nullptr;
    }
    SampleInfo* info = SampleInfoForNote(channel.instrument, static_cast<uint8_t>(channel.note));
    if (info == nullptr || info->sampleHandle == nullptr) return;  // the note stays silent

    channel.period = PeriodFromNote(static_cast<uint8_t>(channel.note), channel.instrument);
    channel.frequency = FrequencyFromPeriod(channel.period);
    // No free voice leaves the channel without one: the note is silent.
    channel.voice = playSample(info->sampleHandle, info->sampleHandle->owner, channel.frequency,
                               channel.volume, channel.panning, startFrame, 0, 0);
}
