// Per-tick pitch steps: arpeggio, tone portamento and vibrato. Arpeggio and vibrato sound a
// changed period without storing it; tone portamento moves the stored period.
#include <algorithm>

#include "player/module_player.h"
#include "player/waveform_tables.h"

namespace {

constexpr uint8_t ArpeggioSteps = 3;
constexpr uint8_t PortamentoFalls = 0xFF;
constexpr uint8_t PortamentoRises = 1;
constexpr int VibratoShift = 6;

}  // namespace

void ModulePlayer::ArpeggioStep()
{
    ChannelState& channel = *currentChannel;
    uint32_t note = channel.arpeggioBaseNote;
    if (channel.arpeggioStep == 1) note += channel.arpeggioFirst;
    if (channel.arpeggioStep == 2) note += channel.arpeggioSecond;
    channel.arpeggioStep = static_cast<uint8_t>((channel.arpeggioStep + 1) % ArpeggioSteps);
    if (channel.instrument != 0) {
        SetChannelFrequency(PeriodFromNote(static_cast<uint8_t>(note), channel.instrument));
    }
}

void ModulePlayer::PortamentoStep()
{
    ChannelState& channel = *currentChannel;
    if (channel.period == channel.portamentoTarget) {
        channel.portamentoActive = 0;
        return;
    }
    const int32_t period = channel.period;
    const int32_t target = channel.portamentoTarget;
    if (channel.portamentoDirection == PortamentoFalls) {
        channel.period = static_cast<uint16_t>(std::max(period - channel.portamentoSpeed, target));
    } else if (channel.portamentoDirection == PortamentoRises) {
        channel.period = static_cast<uint16_t>(std::min(period + channel.portamentoSpeed, target));
    }
    if (channel.glissando == 1) {
        // The pitch moves in semitones while the period slides smoothly.
        if (channel.instrument != 0) {
            SetChannelFrequency(PeriodFromNote(NoteFromPeriod(channel.period), channel.instrument));
        }
    } else {
        SetChannelFrequency(channel.period);
    }
}

void ModulePlayer::VibratoStep()
{
    ChannelState& channel = *currentChannel;
    const auto& wave = WaveformTables[channel.vibratoWaveform & WaveformSelectMask];
    // An arithmetic shift: negative deltas round toward minus infinity.
    const int32_t delta = (wave[channel.vibratoPosition & WaveformPositionMask] * channel.vibratoDepth) >> VibratoShift;
    SetChannelFrequency(static_cast<uint16_t>(channel.period + delta));
    channel.vibratoPosition = static_cast<uint8_t>((channel.vibratoPosition + channel.vibratoSpeed) & WaveformPositionMask);
}
