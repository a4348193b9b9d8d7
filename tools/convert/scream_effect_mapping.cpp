/*
 * Translates S3M and IT pattern effects into our effect commands, rescaling parameters where the
 * scales differ and returning an unsupported effect with a reason where no command fits.
 * MapScreamEffect dispatches on the letter and hands S commands to MapS, and tremor, global volume
 * and panning to helpers that read the dialect. ScreamDialect::Of gathers the dialect from the
 * song's flags. The memory masks name the commands that keep a per-command memory in IT.
 */
#include "tools/convert/scream_effect_mapping.h"

#include "player/effect_command.h"
#include "player/effect_table.h"
#include "tools/convert/sample_tuning.h"

namespace {

// Tremor: IT without old effects is on for x ticks and off for y (0 counting as 1); ScreamTracker
// 3 and IT's old effects one tick more each, as our command plays it.
uint8_t TremorParameter(const ScreamDialect& d, uint8_t param) {
    if (d.format == TrackerFormat::S3M || d.oldEffects) return param;
    const uint8_t on = param >> 4, off = param & 0x0F;
    // IT's counts are made one smaller because our command adds a tick to each; a zero nibble
    // stays 0. For example, I32 becomes 0x21.
    return static_cast<uint8_t>((on ? on - 1 : 0) << 4 | (off ? off - 1 : 0));
}

// Global volume: ScreamTracker 3 counts 0..64, IT 0..128.
uint8_t GlobalVolume(const ScreamDialect& d, uint8_t param) {
    if (d.format == TrackerFormat::S3M) return ScaleVolume(param);
    // IT's 0..128 is doubled onto 0..255, with 128 and above held at 255; 0x40 gives 0x80.
    return static_cast<uint8_t>(param >= 128 ? 255 : param * 2);
}

// Set panning: S3M 0x00..0x80 (0x80 hard right, 0xA4 surround); IT 0x00..0xFF. Our centred
// panning takes 0..255 with 128 the centre.
MappedEffect Panning(const ScreamDialect& d, uint8_t param) {
    if (d.format == TrackerFormat::IT) return MappedCommand(EffectCommand::SetPanning, param);
    // Surround is checked before the range test, so 0xA4 plays at the centre instead of being
    // rejected as above 0x80.
    if (param == 0xA4) {
        MappedEffect centre = MappedCommand(EffectCommand::SetPanning, 128);
        centre.unsupported = "XA4 surround (played at the centre)";
        return centre;
    }
    if (param > 0x80) return UnsupportedEffect("Xxx panning above 0x80");
    // Doubling maps 0x40 to 128, the centre. 0x80 would double to 256, so it is held at 255.
    return MappedCommand(EffectCommand::SetPanning,
                         static_cast<uint8_t>(param >= 0x80 ? 255 : param * 2));
}

MappedEffect MapS(const ScreamDialect& d, uint8_t x, uint8_t y) {
    const bool it = d.format == TrackerFormat::IT;
    switch (x) {
        case 0x0:  // the Amiga filter of ScreamTracker 3, which neither reference plays
            return MappedEffect();
        case 0x1:
            return MappedCommand(EffectCommand::GlissandoControl, y);
        // ScreamTracker 3's finetunes 0..15 run from 7895 Hz to 8757 Hz with 8363 at 8: our
        // rate table starts at 8363.
        case 0x2:
            return MappedCommand(EffectCommand::SetFinetune, XmAmigaFinetuneIndex(y));
        case 0x3:
            return y < 4 ? MappedCommand(EffectCommand::VibratoWaveform, y)
                         : UnsupportedEffect("S3x vibrato waveform above 3");
        case 0x4:
            return y < 4 ? MappedCommand(EffectCommand::TremoloWaveform, y)
                         : UnsupportedEffect("S4x tremolo waveform above 3");
        case 0x5:
            return UnsupportedEffect("S5x panbrello waveform");
        case 0x6:
            return UnsupportedEffect("S6x fine pattern delay");
        case 0x7:
            return it ? UnsupportedEffect("S7x instrument control (new-note actions, envelopes)")
                      : MappedEffect();
        case 0x8:
            return MappedCommand(EffectCommand::PanningPosition, y);
        case 0x9:
            return UnsupportedEffect("S9x sound control (surround, reverb)");
        case 0xA:
            return it ? UnsupportedEffect("SAx high sample offset") : MappedEffect();
        case 0xB:
            return MappedCommand(EffectCommand::PatternLoop, y);
        // ScreamTracker 3 ignores SC0 and SD0; IT takes them as SC1 and SD1.
        case 0xC:
            // A zero nibble plays as 1 in IT and gives no command in S3M, so SC0 in IT cuts on
            // tick 1.
            return y || it ? MappedCommand(EffectCommand::NoteCut, y ? y : 1) : MappedEffect();
        case 0xD:
            return y || it ? MappedCommand(EffectCommand::NoteDelay, y ? y : 1) : MappedEffect();
        case 0xE:
            // SE0 gives no command.
            return y ? MappedCommand(EffectCommand::PatternDelay, y) : MappedEffect();
        default:
            // Only x = 0xF reaches here, since x is a nibble.
            return UnsupportedEffect(it ? "SFx active MIDI macro" : "SFx funk repeat");
    }
}

}  // namespace

// Copies the song's format and flags; linearSlides comes from the song's linearPeriods.
ScreamDialect ScreamDialect::Of(const TrackerModule& song) {
    ScreamDialect d;
    d.format = song.format;
    d.oldEffects = song.oldEffects;
    d.compatibleGxx = song.compatibleGxx;
    d.linearSlides = song.linearPeriods;
    return d;
}

uint8_t ScreamVolumeSlideParameter(uint8_t param) {
    const uint8_t x = param >> 4, y = param & 0x0F;
    // D32 becomes 0x02, a slide down by 2. DF2, D2F, D30 and D03 pass through unchanged, since
    // VolumeSlideEx reads them as the source does.
    if (x && y && x != 0xF && y != 0xF) return y;
    return param;
}

MappedEffect MapScreamEffect(const ScreamDialect& d, uint8_t effect, uint8_t param) {
    const bool it = d.format == TrackerFormat::IT;
    using E = EffectCommand;
    if (effect == 0) return MappedEffect();
    // Effects above Z are rejected before the letter is formed, so the switch only meets A..Z;
    // effect 3 becomes 'C'.
    if (effect > 26) return UnsupportedEffect("unknown effect letter");
    switch (static_cast<char>('A' + effect - 1)) {
        case 'A':
            return param ? MappedCommand(E::SetSpeed, param) : MappedEffect();
        case 'B':
            return MappedCommand(E::PositionJump, param);
        // Our break reads two decimal digits; S3M stores them so, IT stores the row itself.
        case 'C':
            if (!it) return MappedCommand(E::PatternBreak, param);
            return MappedCommand(
                E::PatternBreak,
                static_cast<uint8_t>(param < 160 ? (param / 10) << 4 | param % 10 : 0));
        case 'D':
            return MappedCommand(E::VolumeSlideEx, ScreamVolumeSlideParameter(param));
        case 'E':
            return MappedCommand(E::PortamentoDownEx, param);
        case 'F':
            return MappedCommand(E::PortamentoUpEx, param);
        case 'G':
            return MappedCommand(E::TonePortamento, param);
        case 'H':
            return MappedCommand(E::Vibrato, param);
        case 'I':
            return MappedCommand(E::Tremor, TremorParameter(d, param));
        case 'J':
            return MappedCommand(E::Arpeggio, param);
        case 'K':
            return MappedCommand(E::VibratoVolumeSlideEx, ScreamVolumeSlideParameter(param));
        case 'L':
            return MappedCommand(E::PortamentoVolumeSlideEx, ScreamVolumeSlideParameter(param));
        case 'M':
            // M, N, P, W and T's slides give no command in S3M; in IT they map to a command or are
            // reported unsupported.
            return it ? UnsupportedEffect("Mxx channel volume") : MappedEffect();
        case 'N':
            return it ? UnsupportedEffect("Nxy channel volume slide") : MappedEffect();
        case 'O':
            return MappedCommand(E::SampleOffset, param);
        case 'P':
            return it ? MappedCommand(E::PanningSlide, param) : MappedEffect();
        case 'Q':
            return MappedCommand(E::RetriggerVolume, param);
        case 'R':
            return MappedCommand(E::Tremolo, param);
        case 'S':
            // The high nibble picks the S sub-command and the low nibble is its value.
            return MapS(d, param >> 4, param & 0x0F);
        case 'T':
            // Parameters of 0x20 and up set the tempo; lower ones are tempo slides.
            if (param >= 0x20) return MappedCommand(E::SetTempo, param);
            return it ? UnsupportedEffect("T0x/T1x tempo slide") : MappedEffect();
        case 'U':
            return MappedCommand(E::FineVibrato, param);
        case 'V':
            return MappedCommand(E::SetGlobalVolume, GlobalVolume(d, param));
        case 'W':
            return it ? MappedCommand(E::GlobalVolumeSlide, param) : MappedEffect();
        case 'X':
            return Panning(d, param);
        case 'Y':
            return UnsupportedEffect("Yxy panbrello");
        default:
            // Only Z reaches the default, since effects above 26 returned earlier.
            return UnsupportedEffect("Zxx MIDI macro");
    }
}

uint32_t ScreamMemoryMaskA(const ScreamDialect& d) {
    using E = EffectCommand;
    if (d.format == TrackerFormat::S3M) return 0;  // every memory of ScreamTracker 3 is resolved
    // IT: the letters with a memory of their own that the resolution leaves alone where it does
    // not reach.
    return MemoryBits(MemoryMask::A,
                      {E::Arpeggio, E::PortamentoUp, E::PortamentoDown, E::TonePortamento,
                       E::FinePortamentoUp, E::FinePortamentoDown, E::ExtraFinePortamentoUp,
                       E::ExtraFinePortamentoDown, E::SampleOffset, E::Tremor});
}

uint32_t ScreamMemoryMaskB(const ScreamDialect& d) {
    using E = EffectCommand;
    if (d.format == TrackerFormat::S3M) return 0;
    // These are IT's slide-type commands whose memory the resolution leaves in place.
    return MemoryBits(MemoryMask::B, {E::PortamentoUpEx, E::PortamentoDownEx, E::VolumeSlideEx,
                                      E::RetriggerVolume, E::GlobalVolumeSlide, E::PanningSlide,
                                      E::VibratoVolumeSlideEx, E::PortamentoVolumeSlideEx});
}
