// Vibrato and tremolo commands: they arm the waveform effects that the tick steps run.
#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"
#include "player/waveform_tables.h"

namespace {

// A nibble of 0 keeps the running speed or depth, so a parameter of 0 only switches it on again.
void ArmVibrato(ModulePlayer& player, uint16_t value, uint8_t depthScale)
{
    ChannelState& channel = *player.currentChannel;
    if (channel.period != 0) channel.vibratoActive = 1;
    if (HighNibble(value) != 0) channel.vibratoSpeed = HighNibble(value);
    if (LowNibble(value) != 0) channel.vibratoDepth = static_cast<uint8_t>(LowNibble(value) * depthScale);
}

}  // namespace

// Command 15: vibrato with speed x and depth y * 4.
void Vibrato(ModulePlayer& player, uint16_t value) { ArmVibrato(player, value, 4); }

// Command 16: vibrato with speed x and depth y.
void FineVibrato(ModulePlayer& player, uint16_t value) { ArmVibrato(player, value, 1); }

// Command 17.
void VibratoWaveform(ModulePlayer& player, uint16_t value)
{
    player.currentChannel->vibratoWaveform = static_cast<uint8_t>(value & WaveformNumberMask);
}

// Command 106.
void SetVibratoSpeed(ModulePlayer& player, uint16_t value)
{
    player.currentChannel->vibratoSpeed = static_cast<uint8_t>(value);
}

// Command 18: tremolo with speed x and depth y * 4; a nibble of 0 keeps the running value.
void Tremolo(ModulePlayer& player, uint16_t value)
{
    ChannelState& channel = *player.currentChannel;
    channel.tremoloActive = 1;
    if (HighNibble(value) != 0) channel.tremoloSpeed = HighNibble(value);
    if (LowNibble(value) != 0) channel.tremoloDepth = static_cast<uint8_t>(LowNibble(value) * 4);
}

// Command 19.
void TremoloWaveform(ModulePlayer& player, uint16_t value)
{
    player.currentChannel->tremoloWaveform = static_cast<uint8_t>(value & WaveformNumberMask);
}
