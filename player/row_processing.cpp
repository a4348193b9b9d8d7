#include <cstddef>

#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/channel_output.h"
#include "player/effect_command.h"
#include "player/effect_table.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sample_info.h"
#include "player/waveform_tables.h"

namespace {

constexpr uint8_t FirstIgnoredNote = 144;  // notes 144..254 make the whole cell ignored

// The commands the row processing looks for in a cell, by what they mean to it, as bits.
enum CellRole : uint8_t {
    HoldsArpeggio = 0x01,
    HoldsVibrato = 0x02,  // any command that continues the vibrato
    HoldsTremolo = 0x04,
    HoldsNoteDelay = 0x08,
    HoldsTonePortamento = 0x10,  // command 4 itself
    HoldsSlideToNote = 0x20,     // any tone portamento: the note becomes the slide's target
    HoldsNoteStarter = 0x40,     // a command that starts the note itself
};

struct CommandRole {
    EffectCommand command;
    uint8_t roles;
};

constexpr CommandRole CommandRoles[] = {
    {EffectCommand::Arpeggio, HoldsArpeggio},
    {EffectCommand::Vibrato, HoldsVibrato},
    {EffectCommand::FineVibrato, HoldsVibrato},
    {EffectCommand::VibratoVolumeSlide, HoldsVibrato},
    {EffectCommand::Tremolo, HoldsTremolo},
    {EffectCommand::NoteDelay, HoldsNoteDelay},
    {EffectCommand::TonePortamento, HoldsTonePortamento | HoldsSlideToNote},
    {EffectCommand::PortamentoVolumeSlide, HoldsSlideToNote},
    {EffectCommand::PortamentoVolumeSlideEx, HoldsSlideToNote},
    {EffectCommand::SampleOffset, HoldsNoteStarter},
    {EffectCommand::ConditionalTrigger, HoldsNoteStarter},
};

// The roles of the commands in either effect column of the current cell.
uint8_t CellRoles(const ModulePlayer& player) {
    uint8_t roles = 0;
    for (const CommandRole& entry : CommandRoles) {
        const uint8_t number = static_cast<uint8_t>(entry.command);
        if (player.cellEffect1 == number || player.cellEffect2 == number) roles |= entry.roles;
    }
    return roles;
}

// The offset of a one-byte channel field.
template <std::size_t Offset, class Field>
constexpr uint8_t ByteFieldOffset() {
    static_assert(sizeof(Field) == 1 && Offset <= UINT8_MAX, "a one-byte field within 256 bytes");
    return static_cast<uint8_t>(Offset);
}
#define VX_PER_ROW_FLAG(name) \
    ByteFieldOffset<offsetof(ChannelState, name), decltype(ChannelState::name)>()

// The continuous effects armed by a row last only for that row: the offsets of their flags and
// counters, which ClearPerRowFlags clears.
constexpr uint8_t PerRowFlags[] = {
    VX_PER_ROW_FLAG(slideUpActive),         VX_PER_ROW_FLAG(slideDownActive),
    VX_PER_ROW_FLAG(portamentoActive),      VX_PER_ROW_FLAG(volumeUpActive),
    VX_PER_ROW_FLAG(volumeDownActive),      VX_PER_ROW_FLAG(cutTick),
    VX_PER_ROW_FLAG(delayActive),           VX_PER_ROW_FLAG(retriggerInterval),
    VX_PER_ROW_FLAG(retriggerVolumeChange), VX_PER_ROW_FLAG(globalUpActive),
    VX_PER_ROW_FLAG(globalDownActive),      VX_PER_ROW_FLAG(panLeftActive),
    VX_PER_ROW_FLAG(panRightActive),
};
#undef VX_PER_ROW_FLAG

void ClearPerRowFlags(ChannelState& channel) {
    for (uint8_t offset : PerRowFlags) reinterpret_cast<uint8_t*>(&channel)[offset] = 0;
}

void RunEffect(ModulePlayer& player, uint8_t command, uint8_t parameter) {
    RunEffectCommand(player, static_cast<EffectCommand>(command), parameter);
}

// The note, instrument and volume columns of the current cell.
void ApplyNoteColumns(ModulePlayer& player, uint8_t roles) {
    ChannelState& channel = *player.currentChannel;
    if (player.cellNote == NoteOff) {
        player.KeyOff(channel.instrument);
        return;
    }
    // With a tone portamento the note becomes the slide's target instead of a new voice.
    const bool portamento = (roles & HoldsSlideToNote) != 0;
    if (player.cellNote != 0) {
        channel.note = player.cellNote;
        if (!portamento) channel.portamentoTarget = 0;
    }
    if (player.cellInstrument != 0) {
        channel.instrument = player.cellInstrument;
        player.InitEnvelopes();
        // Before the channel's first note (or after the song's restart cleared it) the sample
        // of the instrument's first mapped note gives the defaults, so that a note without
        // instrument after this cell sounds.
        const uint8_t note = channel.note != 0 ? static_cast<uint8_t>(channel.note) : 1;
        SampleInfo* info = player.SampleInfoForNote(channel.instrument, note);
        if (info != nullptr) {
            player.SetChannelPanning(info->defaultPanning, 0);
            if (player.cellHasVolume == 0 &&
                (!(player.instrumentFlags & InstrumentKeepsVolume) || player.cellNote != 0)) {
                channel.volume = info->defaultVolume;
                player.SetChannelVolume(channel.volume);
            }
        }
        if ((player.instrumentFlags & InstrumentReplaysNote) && !(roles & HoldsTonePortamento) &&
            player.cellNote == 0) {
            player.cellNote = static_cast<uint8_t>(channel.note);
            StopChannelVoice(channel);
        }
    }
    if (player.cellHasVolume == 1)
        channel.volume = player.cellVolume;  // the voice takes it at the end of the tick

    if (player.cellNote != 0 && channel.instrument != 0 && !portamento) {
        channel.period =
            player.PeriodFromNote(static_cast<uint8_t>(channel.note), channel.instrument);
        if (channel.vibratoWaveform < WaveformKeepPosition) channel.vibratoPosition = 0;
        if (channel.tremoloWaveform < WaveformKeepPosition) channel.tremoloPosition = 0;
        if (!(roles & HoldsNoteStarter)) player.TriggerNote(0);
    }
}

}  // namespace

void ModulePlayer::ProcessRow() {
    rowStart = cellPtr;
    nextRowPtr = cellPtr + channelCount;

    for (uint32_t i = 0; i < channelCount; ++i, ++cellPtr) {
        ChannelState& channel = channels[i];
        currentChannel = &channel;
        ClearPerRowFlags(channel);

        const PatternCell& cell = *cellPtr;
        cellInstrument = cell.instrument;
        cellNote = cell.note;
        cellVolume = cell.volume;
        cellEffect1 = cell.effect1 & CellEffectMask;
        cellHasVolume = (cell.effect1 & CellVolumeFlag) ? 1 : 0;
        cellParam1 = cell.param1;
        cellEffect2 = cell.effect2;
        cellParam2 = cell.param2;

        if (cellInstrument > instrumentCount ||
            (cellNote >= FirstIgnoredNote && cellNote != NoteOff))
            continue;

        // A new row ends the tremor, and the arpeggio, vibrato and tremolo unless it continues
        // them.
        if (channel.tremorActive == 1) {
            channel.volume = channel.tremorVolume;
            SetChannelVolume(channel.volume);
            channel.tremorActive = 0;
        }
        const uint8_t roles = CellRoles(*this);
        if (channel.arpeggioActive == 1 && !(roles & HoldsArpeggio)) {
            channel.arpeggioActive = 0;
            channel.arpeggioStep = 0;
            SetChannelFrequency(channel.period);
        }
        if (channel.vibratoActive == 1 && !(roles & HoldsVibrato)) {
            channel.vibratoActive = 0;
            SetChannelFrequency(channel.period);
        }
        if (channel.tremoloActive == 1 && !(roles & HoldsTremolo)) {
            channel.tremoloActive = 0;
            channel.tremoloOffset = 0;
            SetChannelVolume(channel.volume);
        }
        if (roles & HoldsNoteDelay) channel.delayActive = 1;

        if (rowRepeat == 0 && channel.delayActive == 0) ApplyNoteColumns(*this, roles);

        RunEffect(*this, cellEffect1, cellParam1);
        RunEffect(*this, cellEffect2, cellParam2);
    }

    if (songFlags & RowTimeVolumeSlides) {
        for (uint32_t i = 0; i < channelCount; ++i) {
            currentChannel = &channels[i];
            VolumeSlideStep();
        }
    }
    currentChannel = nullptr;

    if (rowRepeatRequest == RowRepeatStart) {
        rowRepeat = 1;
        rowRepeatRequest = 0;
    } else if (rowRepeatRequest == RowRepeatStop) {
        rowRepeat = 0;
        rowRepeatRequest = 0;
    }
    if (rowRepeat == 1) {
        // The row plays again: what a jump, break or loop end of this pass chose is dropped (the
        // last pass chooses again), and the order, row counter and row pointer name this row.
        ContinueInCurrentOrder(rowStart, currentRow);
    }
    jumpThisRow = 0;
    cellPtr = nextRowPtr;
}

void ModulePlayer::TriggerNote(uint32_t startFrame) {
    ChannelState& channel = *currentChannel;
    StopChannelVoice(channel);
    SampleInfo* info = SampleInfoForNote(channel.instrument, static_cast<uint8_t>(channel.note));
    if (info == nullptr || info->sampleHandle == nullptr) return;  // the note stays silent

    channel.period = PeriodFromNote(static_cast<uint8_t>(channel.note), channel.instrument);
    channel.frequency = FrequencyFromPeriod(channel.period);
    // No free voice leaves the channel without one: the note is silent.
    channel.voice = playSample(info->sampleHandle, info->sampleHandle->owner, channel.frequency,
                               channel.volume, channel.panning, startFrame, 0, 0);
}
