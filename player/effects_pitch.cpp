// Pitch commands and their tick steps: arpeggio, the portamento slides, tone portamento,
// vibrato, glissando and finetune. Arpeggio and vibrato sound a changed period without storing it;
// the slides and tone portamento move the stored period.
#include <algorithm>

#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"
#include "player/pitch.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"
#include "player/waveform_tables.h"

namespace {

constexpr uint8_t ArpeggioSteps = 3;
constexpr uint8_t PortamentoFalls = 0xFF;
constexpr uint8_t PortamentoRises = 1;
constexpr int VibratoShift = 6;

// A nibble of 0 keeps the running speed or depth, so a parameter of 0 only switches it on again.
void ArmVibrato(ModulePlayer& player, uint16_t value, uint8_t depthScale) {
    ChannelState& channel = *player.currentChannel;
    if (channel.period != 0) channel.vibratoActive = 1;
    if (HighNibble(value) != 0) channel.vibratoSpeed = HighNibble(value);
    if (LowNibble(value) != 0)
        channel.vibratoDepth = static_cast<uint8_t>(LowNibble(value) * depthScale);
}

}  // namespace

// Command 1: cycles the pitch through the note, note + x and note + y, one step per tick.
void Arpeggio(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    if (channel.note == 0 || channel.instrument == 0) return;
    channel.arpeggioActive = 1;
    if (player.cellNote != 0) channel.arpeggioStep = 0;
    channel.arpeggioFirst = HighNibble(value);
    channel.arpeggioSecond = LowNibble(value);
    channel.arpeggioBaseNote = player.NoteFromPeriod(channel.period);
    player.ArpeggioStep();
}

void ModulePlayer::ArpeggioStep() {
    ChannelState& channel = *currentChannel;
    uint32_t note = channel.arpeggioBaseNote;
    if (channel.arpeggioStep == 1) note += channel.arpeggioFirst;
    if (channel.arpeggioStep == 2) note += channel.arpeggioSecond;
    channel.arpeggioStep = static_cast<uint8_t>((channel.arpeggioStep + 1) % ArpeggioSteps);
    if (channel.instrument != 0) {
        SetChannelFrequency(PeriodFromNote(static_cast<uint8_t>(note), channel.instrument));
    }
}

// Command 2: the period falls by the amount on every further tick of the row (the pitch rises).
void PortamentoUp(ModulePlayer& player, uint16_t amount) {
    ChannelState& channel = *player.currentChannel;
    channel.slideUpAmount = amount;
    if (amount != 0) channel.slideUpActive = 1;
}

// Command 3: the period rises by the amount on every further tick of the row.
void PortamentoDown(ModulePlayer& player, uint16_t amount) {
    ChannelState& channel = *player.currentChannel;
    channel.slideDownAmount = amount;
    if (amount != 0) channel.slideDownActive = 1;
}

// Command 4: slides the period toward the cell's note, or toward the target already set.
void TonePortamento(ModulePlayer& player, uint16_t speed) {
    ChannelState& channel = *player.currentChannel;
    channel.portamentoSpeed = speed;
    if (player.cellNote == 0) {
        if (channel.portamentoTarget == 0) return;
    } else {
        const uint16_t instrument =
            player.cellInstrument != 0 ? player.cellInstrument : channel.instrument;
        if (instrument == 0) return;
        channel.portamentoTarget =
            player.PeriodFromNote(static_cast<uint8_t>(channel.note), instrument);
    }
    if (channel.portamentoTarget == channel.period) return;
    channel.portamentoDirection =
        channel.period > channel.portamentoTarget ? PortamentoFalls : PortamentoRises;
    channel.portamentoActive = 1;
}

void ModulePlayer::PortamentoStep() {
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

// Command 5: raises the pitch once by the amount.
void FinePortamentoUp(ModulePlayer& player, uint16_t amount) {
    player.SlidePeriodDown(amount);
}

// Command 6: lowers the pitch once by the amount.
void FinePortamentoDown(ModulePlayer& player, uint16_t amount) {
    player.SlidePeriodUp(amount);
}

// Command 7: raises the pitch once by the parameter in period units.
void ExtraFinePortamentoUp(ModulePlayer& player, uint16_t value) {
    player.SlidePeriodDown(value);
}

// Command 8: lowers the pitch once by the parameter in period units.
void ExtraFinePortamentoDown(ModulePlayer& player, uint16_t value) {
    player.SlidePeriodUp(value);
}

// Command 26: with glissando on, tone portamento sounds in semitone steps.
void GlissandoControl(ModulePlayer& player, uint16_t value) {
    player.currentChannel->glissando = value != 0 ? 1 : 0;
}

// Command 27: sets the tuning of the sample the channel plays (shared by every channel playing
// it until the song reset) and sounds the note with it; the stored period stays.
void SetFinetune(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    if (channel.instrument == 0) return;
    const uint8_t note = static_cast<uint8_t>(channel.note);
    SampleInfo* sample = player.SampleInfoForNote(channel.instrument, note);
    if (sample == nullptr) return;
    switch (PitchModeOf(player.songFlags)) {
        case PitchMode::Linear:
            sample->tuning = static_cast<uint32_t>(static_cast<int8_t>(value) + 128);
            break;
        case PitchMode::Amiga:
            // Parameters above 15 are held to the table's last entry.
            sample->tuning =
                FinetuneRateTable[std::min<uint16_t>(value, FinetuneRateTableSize - 1)];
            break;
        case PitchMode::AmigaFinetune:
            break;
    }
    player.SetChannelFrequency(player.PeriodFromNote(note, channel.instrument));
}

// Command 99: below 0xE0 a running slide up (command 2), 0xFx a fine slide (command 5) and 0xEx
// an extra-fine slide (command 7) by the low nibble.
void PortamentoUpEx(ModulePlayer& player, uint16_t value) {
    if (value < 0xE0) {
        RunEffectCommand(player, EffectCommand::PortamentoUp, static_cast<uint8_t>(value));
    } else if (value >= 0xF0) {
        RunEffectCommand(player, EffectCommand::FinePortamentoUp, LowNibble(value));
    } else {
        RunEffectCommand(player, EffectCommand::ExtraFinePortamentoUp, LowNibble(value));
    }
}

// Command 100: as command 99, downward (commands 3, 6 and 8).
void PortamentoDownEx(ModulePlayer& player, uint16_t value) {
    if (value < 0xE0) {
        RunEffectCommand(player, EffectCommand::PortamentoDown, static_cast<uint8_t>(value));
    } else if (value >= 0xF0) {
        RunEffectCommand(player, EffectCommand::FinePortamentoDown, LowNibble(value));
    } else {
        RunEffectCommand(player, EffectCommand::ExtraFinePortamentoDown, LowNibble(value));
    }
}

// Command 15: vibrato with speed x and depth y * 4.
void Vibrato(ModulePlayer& player, uint16_t value) {
    ArmVibrato(player, value, 4);
}

// Command 16: vibrato with speed x and depth y.
void FineVibrato(ModulePlayer& player, uint16_t value) {
    ArmVibrato(player, value, 1);
}

// Command 17: the vibrato waveform (sine, ramp, square or a fixed irregular sequence).
void VibratoWaveform(ModulePlayer& player, uint16_t value) {
    player.currentChannel->vibratoWaveform = static_cast<uint8_t>(value & WaveformNumberMask);
}

// Command 106: the vibrato speed alone, keeping the depth.
void SetVibratoSpeed(ModulePlayer& player, uint16_t value) {
    player.currentChannel->vibratoSpeed = static_cast<uint8_t>(value);
}

void ModulePlayer::VibratoStep() {
    ChannelState& channel = *currentChannel;
    // An arithmetic shift: negative deltas round toward minus infinity.
    const int32_t delta =
        (WaveformValue(channel.vibratoWaveform, channel.vibratoPosition) * channel.vibratoDepth) >>
        VibratoShift;
    SetChannelFrequency(static_cast<uint16_t>(channel.period + delta));
    channel.vibratoPosition = static_cast<uint8_t>(
        (channel.vibratoPosition + channel.vibratoSpeed) & WaveformPositionMask);
}
