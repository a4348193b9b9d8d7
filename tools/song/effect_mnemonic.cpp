#include "tools/song/effect_mnemonic.h"

#include <cstring>

#include "player/effect_command.h"

namespace {

struct MnemonicEntry {
    EffectCommand command;
    const char* mnemonic;
    int mask;      // -1: no parameter memory
    uint32_t bit;
};

const MnemonicEntry Mnemonics[] = {
    {EffectCommand::Arpeggio, "ARP", 0, 0x1},
    {EffectCommand::PortamentoUp, "PUP", 0, 0x2},
    {EffectCommand::PortamentoDown, "PDN", 0, 0x4},
    {EffectCommand::TonePortamento, "TPO", 0, 0x8},
    {EffectCommand::FinePortamentoUp, "FPU", 0, 0x10},
    {EffectCommand::FinePortamentoDown, "FPD", 0, 0x20},
    {EffectCommand::ExtraFinePortamentoUp, "XPU", 0, 0x40},
    {EffectCommand::ExtraFinePortamentoDown, "XPD", 0, 0x80},
    {EffectCommand::SetVolumeCommand, "VOL", -1, 0},
    {EffectCommand::VolumeSlideUp, "VSU", 0, 0x100},
    {EffectCommand::VolumeSlideDown, "VSD", 0, 0x200},
    {EffectCommand::FineVolumeUp, "FVU", 0, 0x400},
    {EffectCommand::FineVolumeDown, "FVD", 0, 0x800},
    {EffectCommand::SetGlobalVolume, "GVL", -1, 0},
    {EffectCommand::Vibrato, "VIB", 0, 0x1000},
    {EffectCommand::FineVibrato, "FVB", 0, 0x2000},
    {EffectCommand::VibratoWaveform, "VWF", -1, 0},
    {EffectCommand::Tremolo, "TRE", 0, 0x4000},
    {EffectCommand::TremoloWaveform, "TWF", -1, 0},
    {EffectCommand::PositionJump, "JMP", -1, 0},
    {EffectCommand::PatternBreak, "BRK", -1, 0},
    {EffectCommand::PatternLoop, "LOP", -1, 0},
    {EffectCommand::PatternDelay, "PDL", -1, 0},
    {EffectCommand::SampleOffset, "OFS", 0, 0x8000},
    {EffectCommand::GlissandoControl, "GLS", -1, 0},
    {EffectCommand::SetFinetune, "FIN", -1, 0},
    {EffectCommand::SetPanning, "PAN", -1, 0},
    {EffectCommand::PanningPosition, "PPS", -1, 0},
    {EffectCommand::PanningSignedPosition, "PSP", -1, 0},
    {EffectCommand::Retrigger, "RTG", 0, 0x10000},
    {EffectCommand::NoteCut, "CUT", 0, 0x20000},
    {EffectCommand::NoteDelay, "DLY", 0, 0x40000},
    {EffectCommand::ConditionalTrigger, "CTR", 0, 0x80000},
    {EffectCommand::Tremor, "TRM", 0, 0x100000},
    {EffectCommand::SetSpeed, "SPD", -1, 0},
    {EffectCommand::SetTempo, "TMP", -1, 0},
    {EffectCommand::KeyOffCommand, "KOF", -1, 0},
    {EffectCommand::PanningSlideLeft, "PSL", 0, 0x200000},
    {EffectCommand::PanningSlideRight, "PSR", 0, 0x400000},
    {EffectCommand::VolumeSlide, "VSL", 1, 0x1},
    {EffectCommand::VibratoVolumeSlide, "VVS", 1, 0x2},
    {EffectCommand::PortamentoVolumeSlide, "PVS", 1, 0x4},
    {EffectCommand::PortamentoUpEx, "PUX", 1, 0x8},
    {EffectCommand::PortamentoDownEx, "PDX", 1, 0x10},
    {EffectCommand::VolumeSlideEx, "VSX", 1, 0x20},
    {EffectCommand::RetriggerVolume, "RTV", 1, 0x40},
    {EffectCommand::GlobalVolumeSlide, "GVS", 1, 0x80},
    {EffectCommand::PanningSlide, "PSD", 1, 0x100},
    {EffectCommand::SetVibratoSpeed, "VSP", -1, 0},
    {EffectCommand::VibratoVolumeSlideEx, "VVX", 1, 0x200},
    {EffectCommand::PortamentoVolumeSlideEx, "PVX", 1, 0x400},
};

}  // namespace

uint8_t EffectFromMnemonic(const std::string& mnemonic)
{
    for (const MnemonicEntry& entry : Mnemonics) {
        if (mnemonic == entry.mnemonic)
            return static_cast<uint8_t>(entry.command);
    }
    return 0;
}

std::string MnemonicOfEffect(uint8_t command)
{
    for (const MnemonicEntry& entry : Mnemonics) {
        if (static_cast<uint8_t>(entry.command) == command)
            return entry.mnemonic;
    }
    return "";
}

bool EffectMemoryBit(uint8_t command, int& mask, uint32_t& bit)
{
    for (const MnemonicEntry& entry : Mnemonics) {
        if (static_cast<uint8_t>(entry.command) == command && entry.mask >= 0) {
            mask = entry.mask;
            bit = entry.bit;
            return true;
        }
    }
    return false;
}
