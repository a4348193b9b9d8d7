// Per-tick note steps: retrigger and note delay.
#include <algorithm>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_player.h"
#include "player/sample_info.h"

namespace {

// The channel volume after a retrigger with volume change `change`; 0, 8 and values above 15
// keep it.
int32_t RetriggerVolumeAfter(int32_t volume, uint8_t change)
{
    switch (change) {
    case 1: return volume - 4;
    case 2: return volume - 8;
    case 3: return volume - 16;
    case 4: return volume - 32;
    case 5: return volume - 64;
    case 6: return volume * 2 / 3;
    case 7: return volume / 2;
    case 9: return volume + 4;
    case 10: return volume + 8;
    case 11: return volume + 16;
    case 12: return volume + 32;
    case 13: return volume + 64;
    case 14: return volume * 3 / 2;
    case 15: return volume * 2;
    default: return volume;
    }
}

}  // namespace

// Restarts the sample on every tick that is a multiple of the interval, counted from the row tick.
void ModulePlayer::RetriggerStep()
{
    ChannelState& channel = *currentChannel;
    if (tick % channel.retriggerInterval != 0) return;
    const uint8_t change = channel.retriggerVolumeChange;
    channel.volume = static_cast<uint8_t>(std::clamp(RetriggerVolumeAfter(channel.volume, change), 0, 255));
    if (change != 0 && change != 8) SetChannelVolume(channel.volume);
    if (channel.voice != nullptr) channel.voice->owner->setVoicePosition(channel.voice, 0);
}

// Starts the note that NoteDelay recorded, on its tick.
void ModulePlayer::NoteDelayStep()
{
    ChannelState& channel = *currentChannel;
    if (channel.delayTick != tick) return;
    if (channel.voice != nullptr) {
        channel.voice->owner->stopVoice(channel.voice);
        channel.voice = nullptr;
    }
    channel.instrument = channel.delayInstrument;
    channel.note = channel.delayNote;
    if (channel.delayHasInstrument) {
        InitEnvelopes();
        const SampleInfo* sample = SampleInfoForNote(channel.instrument, channel.delayNote);
        if (sample != nullptr) SetChannelPanning(sample->defaultPanning, 0);
    }
    channel.volume = channel.delayVolume;
    TriggerNote(0);
}
