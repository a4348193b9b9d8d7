// Per-tick volume steps: tremolo and tremor.
#include "player/module_player.h"
#include "player/waveform_tables.h"

namespace {

constexpr int TremoloShift = 5;

}  // namespace

// The tremolo offset stays in the channel between ticks; SetChannelVolume adds it.
void ModulePlayer::TremoloStep()
{
    ChannelState& channel = *currentChannel;
    const auto& wave = WaveformTables[channel.tremoloWaveform & WaveformSelectMask];
    // An arithmetic shift: negative offsets round toward minus infinity.
    channel.tremoloOffset = (wave[channel.tremoloPosition & WaveformPositionMask] * channel.tremoloDepth) >> TremoloShift;
    SetChannelVolume(channel.volume);
    channel.tremoloPosition = static_cast<uint8_t>((channel.tremoloPosition + channel.tremoloSpeed) & WaveformPositionMask);
}

// The counter carries on from its last value; it is not reset when a tremor starts.
void ModulePlayer::TremorStep()
{
    ChannelState& channel = *currentChannel;
    const uint8_t total = static_cast<uint8_t>(channel.tremorOn + channel.tremorOff);
    if (channel.tremorCounter >= total) channel.tremorCounter = static_cast<uint8_t>(channel.tremorCounter - total);
    const uint8_t volume = channel.tremorCounter < channel.tremorOn ? channel.tremorVolume : 0;
    channel.volume = volume;
    SetChannelVolume(volume);
    ++channel.tremorCounter;
}
