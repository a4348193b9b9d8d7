#include "tools/convert/effect_mapping.h"

#include "player/effect_command.h"
#include "player/effect_table.h"

namespace {

MappedEffect None() {
    return MappedEffect();
}

// XM numbers its effects 0..9, then the letters A..Z as 10..35.
constexpr uint8_t Letter(char c) {
    return static_cast<uint8_t>(c - 'A' + 10);
}

MappedEffect MapExtended(TrackerFormat format, uint8_t sub, uint8_t y) {
    switch (sub) {
        case 0x0:
            return format == TrackerFormat::MOD ? UnsupportedEffect("E0x Amiga filter") : None();
        case 0x1:
            return MappedCommand(EffectCommand::FinePortamentoUp, y);
        case 0x2:
            return MappedCommand(EffectCommand::FinePortamentoDown, y);
        case 0x3:
            return MappedCommand(EffectCommand::GlissandoControl, y);
        case 0x4:
            return MappedCommand(EffectCommand::VibratoWaveform, y);
        // The player's finetune parameter: the 0..15 index in AmigaMode (MOD), a signed byte in
        // LinearMode (XM; an Amiga-table XM gets the index where the song's pitch mode is known).
        case 0x5:
            return MappedCommand(
                EffectCommand::SetFinetune,
                format == TrackerFormat::MOD ? y : static_cast<uint8_t>((y - 8) * 16));
        case 0x6:
            return MappedCommand(EffectCommand::PatternLoop, y);
        case 0x7:
            return MappedCommand(EffectCommand::TremoloWaveform, y);
        case 0x8:
            return MappedCommand(EffectCommand::PanningPosition, y);
        case 0x9:
            return y ? MappedCommand(EffectCommand::Retrigger, y) : None();
        case 0xA:
            return MappedCommand(EffectCommand::FineVolumeUp, y);
        case 0xB:
            return MappedCommand(EffectCommand::FineVolumeDown, y);
        // A cut on the row tick silences the note at once; our NoteCut with 0 would release it
        // instead.
        case 0xC:
            return y ? MappedCommand(EffectCommand::NoteCut, y)
                     : MappedCommand(EffectCommand::SetVolumeCommand, 0);
        // A delay of 0 plays the note at once, which is what a cell without the command does.
        case 0xD:
            return y ? MappedCommand(EffectCommand::NoteDelay, y) : None();
        case 0xE:
            return y ? MappedCommand(EffectCommand::PatternDelay, y) : None();
        default:
            return UnsupportedEffect("EFx invert loop");
    }
}

}  // namespace

MappedEffect MappedCommand(EffectCommand command, uint8_t param) {
    MappedEffect m;
    m.command = static_cast<uint8_t>(command);
    m.param = param;
    return m;
}

MappedEffect UnsupportedEffect(const char* what) {
    MappedEffect m;
    m.unsupported = what;
    return m;
}

uint8_t ScaleVolume(uint32_t volume64) {
    return static_cast<uint8_t>(volume64 >= 64 ? 255 : volume64 * 4);
}

MappedEffect MapPatternEffect(TrackerFormat format, uint8_t effect, uint8_t param) {
    const uint8_t x = param >> 4, y = param & 0x0F;
    const bool xm = format == TrackerFormat::XM;
    if (!xm && effect > 0xF) return UnsupportedEffect("unknown MOD effect");
    switch (effect) {
        case 0x0:
            return param ? MappedCommand(EffectCommand::Arpeggio, param) : None();
        case 0x1:
            return MappedCommand(EffectCommand::PortamentoUp, param);
        case 0x2:
            return MappedCommand(EffectCommand::PortamentoDown, param);
        case 0x3:
            return MappedCommand(EffectCommand::TonePortamento, param);
        case 0x4:
            return MappedCommand(EffectCommand::Vibrato, param);
        case 0x5:
            return MappedCommand(EffectCommand::PortamentoVolumeSlide, param);
        case 0x6:
            return MappedCommand(EffectCommand::VibratoVolumeSlide, param);
        case 0x7:
            return MappedCommand(EffectCommand::Tremolo, param);
        case 0x8:
            return MappedCommand(EffectCommand::SetPanning, param);
        case 0x9:
            return MappedCommand(EffectCommand::SampleOffset, param);
        case 0xA:
            return MappedCommand(EffectCommand::VolumeSlide, param);
        case 0xB:
            return MappedCommand(EffectCommand::PositionJump, param);
        case 0xC:
            return MappedCommand(EffectCommand::SetVolumeCommand, ScaleVolume(param));
        case 0xD:
            return MappedCommand(EffectCommand::PatternBreak, param);
        case 0xE:
            return MapExtended(format, x, y);
        case 0xF:
            if (param == 0) return UnsupportedEffect("F00 stop song");
            return param < 32 ? MappedCommand(EffectCommand::SetSpeed, param)
                              : MappedCommand(EffectCommand::SetTempo, param);
    }
    if (effect == Letter('G'))
        return MappedCommand(EffectCommand::SetGlobalVolume, ScaleVolume(param));
    if (effect == Letter('H')) return MappedCommand(EffectCommand::GlobalVolumeSlide, param);
    if (effect == Letter('K')) {
        if (param == 0) return MappedCommand(EffectCommand::KeyOffCommand, 0);
        // No command releases a note later in the row; a cut on that tick silences it as the
        // key-off does for an instrument without volume envelope.
        MappedEffect cut = MappedCommand(EffectCommand::NoteCut, param);
        cut.unsupported = "Kxx key off after a delay (cut at that tick)";
        return cut;
    }
    if (effect == Letter('L')) return UnsupportedEffect("Lxx set envelope position");
    if (effect == Letter('P')) return MappedCommand(EffectCommand::PanningSlide, param);
    if (effect == Letter('R')) return MappedCommand(EffectCommand::RetriggerVolume, param);
    if (effect == Letter('T')) return MappedCommand(EffectCommand::Tremor, param);
    if (effect == Letter('X')) {
        if (x == 1) return MappedCommand(EffectCommand::ExtraFinePortamentoUp, y);
        if (x == 2) return MappedCommand(EffectCommand::ExtraFinePortamentoDown, y);
        return UnsupportedEffect("X effect other than X1/X2");
    }
    return UnsupportedEffect("unknown XM effect");
}

MappedVolumeColumn MapXmVolumeColumn(uint8_t byte) {
    MappedVolumeColumn m;
    const uint8_t x = byte & 0x0F;
    if (byte >= 0x10 && byte <= 0x50) {
        m.hasVolume = true;
        m.volume = ScaleVolume(byte - 0x10u);
        return m;
    }
    switch (byte >> 4) {
        case 0x6:
            if (x) m.effect = MappedCommand(EffectCommand::VolumeSlideDown, x);
            break;
        case 0x7:
            if (x) m.effect = MappedCommand(EffectCommand::VolumeSlideUp, x);
            break;
        case 0x8:
            if (x) m.effect = MappedCommand(EffectCommand::FineVolumeDown, x);
            break;
        case 0x9:
            if (x) m.effect = MappedCommand(EffectCommand::FineVolumeUp, x);
            break;
        case 0xA:
            m.effect = MappedCommand(EffectCommand::SetVibratoSpeed, x);
            break;
        case 0xB:
            m.effect = MappedCommand(EffectCommand::Vibrato, x);
            break;
        case 0xC:
            m.effect = MappedCommand(EffectCommand::SetPanning, static_cast<uint8_t>(x << 4));
            break;  // as 8xx: x0
        case 0xD:
            if (x) m.effect = MappedCommand(EffectCommand::PanningSlideLeft, x);
            break;
        case 0xE:
            if (x) m.effect = MappedCommand(EffectCommand::PanningSlideRight, x);
            break;
        case 0xF:
            m.effect = MappedCommand(EffectCommand::TonePortamento, static_cast<uint8_t>(x << 4));
            break;
        default:
            break;
    }
    return m;
}

uint32_t MemoryMaskAFor(TrackerFormat format) {
    using E = EffectCommand;
    if (format == TrackerFormat::MOD) {
        // ProTracker remembers only the tone-portamento speed and the sample offset.
        return MemoryBits(MemoryMask::A, {E::TonePortamento, E::SampleOffset});
    }
    // FastTracker 2: portamento up/down, tone portamento, fine and extra-fine slides, fine volume
    // slides, sample offset and tremor repeat their last parameter for 0. Vibrato and tremolo keep
    // each nibble on their own, which the commands do without memory.
    return MemoryBits(MemoryMask::A,
                      {E::PortamentoUp, E::PortamentoDown, E::TonePortamento, E::FinePortamentoUp,
                       E::FinePortamentoDown, E::ExtraFinePortamentoUp, E::ExtraFinePortamentoDown,
                       E::FineVolumeUp, E::FineVolumeDown, E::SampleOffset, E::Tremor});
}

uint32_t MemoryMaskBFor(TrackerFormat format) {
    using E = EffectCommand;
    if (format == TrackerFormat::MOD) return 0;
    // Volume slide (also in 5xy and 6xy), multi retrigger, global volume slide, panning slide.
    return MemoryBits(MemoryMask::B,
                      {E::VolumeSlide, E::VibratoVolumeSlide, E::PortamentoVolumeSlide,
                       E::RetriggerVolume, E::GlobalVolumeSlide, E::PanningSlide});
}
