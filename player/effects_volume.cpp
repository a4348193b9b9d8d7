// Channel volume commands and their tick steps: set, slides, fine slides, tremolo and tremor, and
// the combined commands that run a volume slide (command 96 or 101) together with a vibrato or a
// tone portamento carrying on with its current or remembered settings (command 15 or 4 with 0).
#include "player/effect_handlers.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"
#include "player/waveform_tables.h"

namespace {

constexpr int TremoloShift = 5;

// A combined command: volume slide `slide` with the parameter, then `carried` (a vibrato or a tone
// portamento) with 0, so that it goes on with its running or remembered settings.
void SlideWith(ModulePlayer& player, EffectCommand slide, uint16_t value, EffectCommand carried) {
    RunEffectCommand(player, slide, static_cast<uint8_t>(value));
    RunEffectCommand(player, carried, 0);
}

}  // namespace

// Command 9: the channel volume, 0..255.
void SetVolumeCommand(ModulePlayer& player, uint16_t value) {
    const uint8_t volume = static_cast<uint8_t>(value);
    player.currentChannel->volume = volume;
    player.SetChannelVolume(volume);
}

// Command 10: the volume rises by value * 4 on every further tick of the row. Armed even for 0.
void VolumeSlideUp(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.volumeUpAmount = static_cast<uint8_t>(value);
    channel.volumeUpActive = 1;
}

// Command 11: the volume falls by value * 4 on every further tick of the row.
void VolumeSlideDown(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.volumeDownAmount = static_cast<uint8_t>(value);
    channel.volumeDownActive = 1;
}

// Command 12: the volume rises once by value * 4.
void FineVolumeUp(ModulePlayer& player, uint16_t value) {
    player.VolumeUp(value * 4);
}

// Command 13: the volume falls once by value * 4.
void FineVolumeDown(ModulePlayer& player, uint16_t value) {
    player.VolumeDown(value * 4);
}

// Command 96: slide up by x (command 10), or down by y (command 11) when x is 0.
void VolumeSlide(ModulePlayer& player, uint16_t value) {
    if (HighNibble(value) != 0) {
        RunEffectCommand(player, EffectCommand::VolumeSlideUp, HighNibble(value));
    } else {
        RunEffectCommand(player, EffectCommand::VolumeSlideDown, LowNibble(value));
    }
}

// A running slide changes the volume by its amount * 4 on each further tick of the row.
void ModulePlayer::VolumeSlideStep() {
    const ChannelState& channel = *currentChannel;
    if (channel.volumeUpActive) VolumeUp(channel.volumeUpAmount * 4);
    if (channel.volumeDownActive) VolumeDown(channel.volumeDownAmount * 4);
}

// Command 101: a running or a fine slide, chosen by the whole parameter first, then its nibbles.
void VolumeSlideEx(ModulePlayer& player, uint16_t value) {
    const uint8_t x = HighNibble(value);
    const uint8_t y = LowNibble(value);
    // One command runs; a parameter no case below takes is a slide up by x.
    EffectCommand command = EffectCommand::VolumeSlideUp;
    uint8_t amount = x;
    if (value == 0x0F) {
        command = EffectCommand::VolumeSlideDown;
        amount = 15;
    } else if (value == 0xF0) {
        amount = 15;
    } else if (value == 0xFF) {
        command = EffectCommand::FineVolumeUp;
        amount = 15;
    } else if (x == 0) {
        command = EffectCommand::VolumeSlideDown;
        amount = y;
    } else if (x == 15) {
        command = EffectCommand::FineVolumeDown;
        amount = y;
    } else if (y != 0) {
        command = EffectCommand::FineVolumeUp;
    }
    RunEffectCommand(player, command, amount);
}

// Command 35: the volume alternates between x + 1 ticks on and y + 1 ticks off, the row tick
// counting as the first. With TremorKeepsTimes the stored on and off times stay.
void Tremor(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    if ((player.songFlags & TremorKeepsTimes) == 0) {
        channel.tremorOn = static_cast<uint8_t>(HighNibble(value) + 1);
        channel.tremorOff = static_cast<uint8_t>(LowNibble(value) + 1);
    }
    channel.tremorActive = 1;
    channel.tremorVolume = channel.volume;
    player.TremorStep();
}

// The counter carries on from its last value; it is not reset when a tremor starts.
void ModulePlayer::TremorStep() {
    ChannelState& channel = *currentChannel;
    const uint8_t total = static_cast<uint8_t>(channel.tremorOn + channel.tremorOff);
    if (channel.tremorCounter >= total)
        channel.tremorCounter = static_cast<uint8_t>(channel.tremorCounter - total);
    const uint8_t volume = channel.tremorCounter < channel.tremorOn ? channel.tremorVolume : 0;
    channel.volume = volume;
    SetChannelVolume(volume);
    ++channel.tremorCounter;
}

// Command 18: tremolo with speed x and depth y * 4; a nibble of 0 keeps the running value.
void Tremolo(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.tremoloActive = 1;
    if (HighNibble(value) != 0) channel.tremoloSpeed = HighNibble(value);
    if (LowNibble(value) != 0) channel.tremoloDepth = static_cast<uint8_t>(LowNibble(value) * 4);
}

// The tremolo offset stays in the channel between ticks; SetChannelVolume adds it.
void ModulePlayer::TremoloStep() {
    ChannelState& channel = *currentChannel;
    // An arithmetic shift: negative offsets round toward minus infinity.
    channel.tremoloOffset =
        (WaveformValue(channel.tremoloWaveform, channel.tremoloPosition) * channel.tremoloDepth) >>
        TremoloShift;
    SetChannelVolume(channel.volume);
    channel.tremoloPosition = static_cast<uint8_t>(
        (channel.tremoloPosition + channel.tremoloSpeed) & WaveformPositionMask);
}

// Command 19: the tremolo waveform, as command 17 for the vibrato.
void TremoloWaveform(ModulePlayer& player, uint16_t value) {
    player.currentChannel->tremoloWaveform = static_cast<uint8_t>(value & WaveformNumberMask);
}

void VibratoVolumeSlide(ModulePlayer& player, uint16_t value) {
    SlideWith(player, EffectCommand::VolumeSlide, value, EffectCommand::Vibrato);
}

void PortamentoVolumeSlide(ModulePlayer& player, uint16_t value) {
    SlideWith(player, EffectCommand::VolumeSlide, value, EffectCommand::TonePortamento);
}

void VibratoVolumeSlideEx(ModulePlayer& player, uint16_t value) {
    SlideWith(player, EffectCommand::VolumeSlideEx, value, EffectCommand::Vibrato);
}

void PortamentoVolumeSlideEx(ModulePlayer& player, uint16_t value) {
    SlideWith(player, EffectCommand::VolumeSlideEx, value, EffectCommand::TonePortamento);
}
