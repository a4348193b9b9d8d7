// Note commands: sample offset, retrigger, note cut, note delay, conditional trigger, key-off.
#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"
#include "player/sample_info.h"

// Command 24: restarts the note from frame `offset` of its sample, with or without a note in
// the cell (the row processing started no voice for it).
void SampleOffset(ModulePlayer& player, uint16_t offset)
{
    if (player.currentChannel->instrument != 0) player.TriggerNote(offset);
}

// Command 31: restarts the sample every `value` ticks of the row.
void Retrigger(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    channel.retriggerInterval = static_cast<uint8_t>(value);
    channel.retriggerVolumeChange = 0;
}

// Command 102: restarts the sample every y ticks, changing the volume by the rule x each time.
void RetriggerVolume(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    channel.retriggerInterval = LowNibble(value);
    channel.retriggerVolumeChange = HighNibble(value);
}

// Command 32: silences the channel at tick `value` of the row; 0 releases the note at once.
void NoteCut(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    if (value != 0) {
        channel.cutTick = static_cast<uint8_t>(value);
    } else {
        player.KeyOff(channel.instrument);
    }
}

// Command 33: records the cell's note, instrument and volume so that NoteDelayStep starts the
// note at tick `value` (the row processing has set delayActive and left the cell alone). Without
// a note in the cell the note now sounding is delayed.
void NoteDelay(ModulePlayer& player, uint16_t value)
{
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
        const SampleInfo* sample = player.SampleInfoForNote(player.cellInstrument, channel.delayNote);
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

// Command 34: a cell with a note starts it only when the parameter is not 0.
void ConditionalTrigger(ModulePlayer& player, uint16_t value)
{
    if (player.cellNote == 0 || player.currentChannel->instrument == 0) return;
    if (value != 0) player.TriggerNote(0);
}

// Command 38.
void KeyOffCommand(ModulePlayer& player, uint16_t)
{
    player.KeyOff(player.currentChannel->instrument);
}
