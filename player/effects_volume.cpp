// Channel volume commands: set, slides, fine slides and tremor.
#include "player/effect_handlers.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"

// Command 9.
void SetVolumeCommand(ModulePlayer& player, uint16_t value)
{
    const uint8_t volume = static_cast<uint8_t>(value);
    player.currentChannel->volume = volume;
    player.SetChannelVolume(volume);
}

// Command 10: the volume rises by value * 4 on every further tick of the row. Armed even for 0.
void VolumeSlideUp(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    channel.volumeUpAmount = static_cast<uint8_t>(value);
    channel.volumeUpActive = 1;
}

// Command 11: the volume falls by value * 4 on every further tick of the row.
void VolumeSlideDown(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    channel.volumeDownAmount = static_cast<uint8_t>(value);
    channel.volumeDownActive = 1;
}

// Command 12: the volume rises once by value * 4.
void FineVolumeUp(ModulePlayer& player, uint16_t value) { player.VolumeUp(value * 4); }

// Command 13: the volume falls once by value * 4.
void FineVolumeDown(ModulePlayer& player, uint16_t value) { player.VolumeDown(value * 4); }

// Command 96: slide up by x (command 10), or down by y (command 11) when x is 0.
void VolumeSlide(ModulePlayer& player, uint16_t value)
{
    if (HighNibble(value) != 0) {
        RunEffectCommand(player, EffectCommand::VolumeSlideUp, HighNibble(value));
    } else {
        RunEffectCommand(player, EffectCommand::VolumeSlideDown, LowNibble(value));
    }
}

// Command 101: a running or a fine slide, chosen by the whole parameter first, then its nibbles.
void VolumeSlideEx(ModulePlayer& player, uint16_t value)
{
    const uint8_t x = HighNibble(value);
    const uint8_t y = LowNibble(value);
    if (value == 0x0F) {
        RunEffectCommand(player, EffectCommand::VolumeSlideDown, 15);
    } else if (value == 0xF0) {
        RunEffectCommand(player, EffectCommand::VolumeSlideUp, 15);
    } else if (value == 0xFF) {
        RunEffectCommand(player, EffectCommand::FineVolumeUp, 15);
    } else if (x == 0) {
        RunEffectCommand(player, EffectCommand::VolumeSlideDown, y);
    } else if (x == 15) {
        RunEffectCommand(player, EffectCommand::FineVolumeDown, y);
    } else if (y != 0) {
        RunEffectCommand(player, EffectCommand::FineVolumeUp, x);
    } else {
        RunEffectCommand(player, EffectCommand::VolumeSlideUp, x);
    }
}

// Command 35: the volume alternates between x + 1 ticks on and y + 1 ticks off, the row tick
// counting as the first. With TremorKeepsTimes the stored on and off times stay.
void Tremor(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    if ((player.songFlags & TremorKeepsTimes) == 0) {
        channel.tremorOn = static_cast<uint8_t>(HighNibble(value) + 1);
        channel.tremorOff = static_cast<uint8_t>(LowNibble(value) + 1);
    }
    channel.tremorActive = 1;
    channel.tremorVolume = channel.volume;
    player.TremorStep();
}
