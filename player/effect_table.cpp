#include "player/effect_table.h"

#include <cstddef>
#include <utility>

#include "player/channel_state.h"
#include "player/effect_command.h"
#include "player/effect_handlers.h"
#include "player/module_player.h"
#include "player/parameter_memory.h"

namespace {

// One command: its number, what it does and where it remembers its parameter.
struct CommandEntry {
    EffectCommand command;
    CommandAction action;
    ParameterMemory memory;
};

using C = ChannelState;
using E = EffectCommand;

constexpr CommandEntry CommandEntries[] = {
    {E::Arpeggio, Arpeggio, MemoryA(0x1, &C::memory1)},
    {E::PortamentoUp, PortamentoUp, MemoryA(0x2, &C::memory2, 4)},
    {E::PortamentoDown, PortamentoDown, MemoryA(0x4, &C::memory3, 4)},
    {E::TonePortamento, TonePortamento, MemoryA(0x8, &C::memory4, 4)},
    {E::FinePortamentoUp, FinePortamentoUp, MemoryA(0x10, &C::memory5, 4)},
    {E::FinePortamentoDown, FinePortamentoDown, MemoryA(0x20, &C::memory6, 4)},
    {E::ExtraFinePortamentoUp, ExtraFinePortamentoUp, MemoryA(0x40, &C::memory7)},
    {E::ExtraFinePortamentoDown, ExtraFinePortamentoDown, MemoryA(0x80, &C::memory8)},
    {E::SetVolumeCommand, SetVolumeCommand, NoMemory},
    {E::VolumeSlideUp, VolumeSlideUp, MemoryA(0x100, &C::memory10)},
    {E::VolumeSlideDown, VolumeSlideDown, MemoryA(0x200, &C::memory11)},
    {E::FineVolumeUp, FineVolumeUp, MemoryA(0x400, &C::memory12)},
    {E::FineVolumeDown, FineVolumeDown, MemoryA(0x800, &C::memory13)},
    {E::SetGlobalVolume, SetGlobalVolume, NoMemory},
    {E::Vibrato, Vibrato, MemoryA(0x1000, &C::memory15)},
    {E::FineVibrato, FineVibrato, MemoryA(0x2000, &C::memory16)},
    {E::VibratoWaveform, VibratoWaveform, NoMemory},
    {E::Tremolo, Tremolo, MemoryA(0x4000, &C::memory18)},
    {E::TremoloWaveform, TremoloWaveform, NoMemory},
    {E::PositionJump, PositionJump, NoMemory},
    {E::PatternBreak, PatternBreak, NoMemory},
    {E::PatternLoop, PatternLoop, NoMemory},
    {E::PatternDelay, PatternDelay, NoMemory},
    {E::SampleOffset, SampleOffset, MemoryA(0x8000, &C::memory24, 256)},
    {E::GlissandoControl, GlissandoControl, NoMemory},
    {E::SetFinetune, SetFinetune, NoMemory},
    {E::SetPanning, SetPanning, NoMemory},
    {E::PanningPosition, PanningPosition, NoMemory},
    {E::PanningSignedPosition, PanningSignedPosition, NoMemory},
    {E::Retrigger, Retrigger, MemoryA(0x10000, &C::memory31)},
    {E::NoteCut, NoteCut, MemoryA(0x20000, &C::memory32)},
    {E::NoteDelay, NoteDelay, MemoryA(0x40000, &C::memory33)},
    {E::ConditionalTrigger, ConditionalTrigger, MemoryA(0x80000, &C::memory34)},
    {E::Tremor, Tremor, MemoryA(0x100000, &C::memory35)},
    {E::SetSpeed, SetSpeed, NoMemory},
    {E::SetTempo, SetTempo, NoMemory},
    {E::KeyOffCommand, KeyOffCommand, NoMemory},
    {E::PanningSlideLeft, PanningSlideLeft, MemoryA(0x200000, &C::memory39)},
    {E::PanningSlideRight, PanningSlideRight, MemoryA(0x400000, &C::memory40)},
    {E::VolumeSlide, VolumeSlide, MemoryB(0x1, &C::memory96)},
    {E::VibratoVolumeSlide, VibratoVolumeSlide, MemoryB(0x2, &C::memory97)},
    {E::PortamentoVolumeSlide, PortamentoVolumeSlide, MemoryB(0x4, &C::memory98)},
    {E::PortamentoUpEx, PortamentoUpEx, MemoryB(0x8, &C::memory99)},
    {E::PortamentoDownEx, PortamentoDownEx, MemoryB(0x10, &C::memory100)},
    {E::VolumeSlideEx, VolumeSlideEx, MemoryB(0x20, &C::memory101)},
    {E::RetriggerVolume, RetriggerVolume, MemoryB(0x40, &C::memory31)},  // shared with 31
    {E::GlobalVolumeSlide, GlobalVolumeSlide, MemoryB(0x80, &C::memory103)},
    {E::PanningSlide, PanningSlide, MemoryB(0x100, &C::memory105)},
    {E::SetVibratoSpeed, SetVibratoSpeed, NoMemory},
    {E::VibratoVolumeSlideEx, VibratoVolumeSlideEx, MemoryB(0x200, &C::memory107)},
    {E::PortamentoVolumeSlideEx, PortamentoVolumeSlideEx, MemoryB(0x400, &C::memory108)},
};

constexpr const CommandEntry* FindEntry(std::size_t number)
{
    for (const CommandEntry& entry : CommandEntries) {
        if (static_cast<std::size_t>(entry.command) == number) return &entry;
    }
    return nullptr;
}

// The handler of command Number: the memory rule, then the command's own routine.
template <std::size_t Number>
void RunCommand(ModulePlayer& player, uint8_t parameter)
{
    constexpr const CommandEntry* entry = FindEntry(Number);
    entry->action(player, RecallParameter(player, entry->memory, parameter));
}

template <std::size_t Number>
constexpr CommandHandler HandlerOf()
{
    if constexpr (FindEntry(Number) != nullptr) {
        return &RunCommand<Number>;
    } else {
        return nullptr;
    }
}

template <std::size_t... Numbers>
constexpr std::array<CommandHandler, EffectCommandCount> BuildEffectTable(std::index_sequence<Numbers...>)
{
    return {{HandlerOf<Numbers>()...}};
}

}  // namespace

const std::array<CommandHandler, EffectCommandCount> EffectTable =
    BuildEffectTable(std::make_index_sequence<EffectCommandCount>());

void RunEffectCommand(ModulePlayer& player, EffectCommand command, uint8_t parameter)
{
    EffectTable[static_cast<uint8_t>(command)](player, parameter);
}
