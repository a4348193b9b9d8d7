// Note commands and their tick steps: sample offset, retrigger, note cut, note delay, conditional
// trigger and key-off.
#include <algorithm>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/channel_output.h"
#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"
#include "player/sample_info.h"

namespace {

// The factors of volume changes 6, 7, 14 and 15, as numerator and denominator.
constexpr uint8_t RetriggerScales[4][2] = {{2, 3}, {1, 2}, {3, 2}, {2, 1}};

// The channel volume after a retrigger with volume change `change`: 1 to 5 lower it by 4, 8, 16,
// 32, 64 and 9 to 13 raise it by as much; 6, 7, 14 and 15 scale it by 2/3, 1/2, 3/2 and 2; 0, 8
// and values above 15 keep it.
int32_t RetriggerVolumeAfter(int32_t volume, uint8_t change) {
    const uint32_t step = change % 8u;
    if (step == 0 || change > 15) return volume;
    if (step <= 5) return change < 8 ? volume - (2 << step) : volume + (2 << step);
    const uint8_t* scale = RetriggerScales[change / 8u * 2 + step - 6];
    return volume * scale[0] / scale[1];
}

}  // namespace

// Command 24: restarts the note from frame `offset` of its sample, with or without a note in
// the cell (the row processing started no voice for it).
void SampleOffset(ModulePlayer& player, uint16_t offset) {
    if (player.currentChannel->instrument != 0) player.TriggerNote(offset);
}

// Command 31: restarts the sample every `value` ticks of the row.
void Retrigger(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.retriggerInterval = static_cast<uint8_t>(value);
    channel.retriggerVolumeChange = 0;
}

// Command 102: restarts the sample every y ticks, changing the volume by the rule x each time.
void RetriggerVolume(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.retriggerInterval = LowNibble(value);
    channel.retriggerVolumeChange = HighNibble(value);
}

// Restarts the sample on every tick that is a multiple of the interval, counted from the row tick.
void ModulePlayer::RetriggerStep() {
    ChannelState& channel = *currentChannel;
    if (tick % channel.retriggerInterval != 0) return;
    const uint8_t change = channel.retriggerVolumeChange;
    channel.volume =
        static_cast<uint8_t>(std::clamp(RetriggerVolumeAfter(channel.volume, change), 0, 255));
    if (change != 0 && change != 8) SetChannelVolume(channel.volume);
    if (channel.voice != nullptr) channel.voice->owner->setVoicePosition(channel.voice, 0);
}

// Command 32: silences the channel at tick `value` of the row; 0 releases the note at once.
void NoteCut(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    if (value != 0) {
        channel.cutTick = static_cast<uint8_t>(value);
    } else {
        player.KeyOff(channel.instrument);
    }
}

// Silences the channel on the tick NoteCut recorded; the voice plays on, silent.
void ModulePlayer::NoteCutStep() {
    ChannelState& channel = *currentChannel;
    if (channel.cutTick != tick) return;
    channel.volume = 0;
    SetChannelVolume(0);
}

// Command 33: records the cell's note, instrument and volume so that NoteDelayStep starts the
// note at tick `value` (the row processing has set delayActive and left the cell alone). Without
// a note in the cell the note now sounding is delayed.
void NoteDelay(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.delayNote = player.cellNote;
    if (channel.delayNote == 0) {
        if (channel.period == 0 || channel.instrument == 0) {
            channel.delayActive = 0;
            return;
        }
        channel.delayNote = player.NoteFromPeriod(channel.period);
    }
    if (player.cellInstrument != 0) {
        channel.delayHasInstrument = 1;
        channel.delayInstrument = player.cellInstrument;
        const SampleInfo* sample =
            player.SampleInfoForNote(player.cellInstrument, channel.delayNote);
        channel.delayVolume = sample != nullptr ? sample->defaultVolume : channel.volume;
    } else {
        channel.delayHasInstrument = 0;
        if (channel.instrument == 0) {
            channel.delayActive = 0;
            return;
        }
        channel.delayInstrument = channel.instrument;
        channel.delayVolume = channel.volume;
    }
    if (player.cellHasVolume != 0) channel.delayVolume = player.cellVolume;
    channel.delayTick = static_cast<uint8_t>(value);
}

// Starts the note that NoteDelay recorded, on its tick.
void ModulePlayer::NoteDelayStep() {
    ChannelState& channel = *currentChannel;
    if (channel.delayTick != tick) return;
    StopChannelVoice(channel);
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

// Command 34: a cell with a note starts it only when the parameter is not 0.
void ConditionalTrigger(ModulePlayer& player, uint16_t value) {
    if (player.cellNote == 0 || player.currentChannel->instrument == 0) return;
    if (value != 0) player.TriggerNote(0);
}

// Command 38: releases the note (key-off), as a cut of 0 does.
void KeyOffCommand(ModulePlayer& player, uint16_t) {
    player.KeyOff(player.currentChannel->instrument);
}
