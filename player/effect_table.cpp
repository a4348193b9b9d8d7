// How the effect commands run: the descriptors, the row handlers built from them, and the tick
// steps of the armed effects in their fixed order.
#include "player/effect_table.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "player/module_player.h"

namespace {

using E = EffectCommand;

// Each entry pairs a command number with its routine and memory rule. MemoryA and MemoryB take a
// bit of mask A or B, distinct within each mask, and a field named after the command number. The
// third argument appears only on commands 2 to 6 and 24. RetriggerVolume (102) names Retrigger's
// field but has its own bit, 0x40 of mask B.
constexpr EffectDescriptor Descriptors[] = {
    {E::Arpeggio, "ARP", Arpeggio, MemoryA(0x1, VX_MEMORY_FIELD(memory1))},
    {E::PortamentoUp, "PUP", PortamentoUp, MemoryA(0x2, VX_MEMORY_FIELD(memory2), 4)},
    {E::PortamentoDown, "PDN", PortamentoDown, MemoryA(0x4, VX_MEMORY_FIELD(memory3), 4)},
    {E::TonePortamento, "TPO", TonePortamento, MemoryA(0x8, VX_MEMORY_FIELD(memory4), 4)},
    {E::FinePortamentoUp, "FPU", FinePortamentoUp, MemoryA(0x10, VX_MEMORY_FIELD(memory5), 4)},
    {E::FinePortamentoDown, "FPD", FinePortamentoDown, MemoryA(0x20, VX_MEMORY_FIELD(memory6), 4)},
    {E::ExtraFinePortamentoUp, "XPU", ExtraFinePortamentoUp,
     MemoryA(0x40, VX_MEMORY_FIELD(memory7))},
    {E::ExtraFinePortamentoDown, "XPD", ExtraFinePortamentoDown,
     MemoryA(0x80, VX_MEMORY_FIELD(memory8))},
    {E::SetVolumeCommand, "VOL", SetVolumeCommand, NoMemory},
    {E::VolumeSlideUp, "VSU", VolumeSlideUp, MemoryA(0x100, VX_MEMORY_FIELD(memory10))},
    {E::VolumeSlideDown, "VSD", VolumeSlideDown, MemoryA(0x200, VX_MEMORY_FIELD(memory11))},
    {E::FineVolumeUp, "FVU", FineVolumeUp, MemoryA(0x400, VX_MEMORY_FIELD(memory12))},
    {E::FineVolumeDown, "FVD", FineVolumeDown, MemoryA(0x800, VX_MEMORY_FIELD(memory13))},
    {E::SetGlobalVolume, "GVL", SetGlobalVolume, NoMemory},
    {E::Vibrato, "VIB", Vibrato, MemoryA(0x1000, VX_MEMORY_FIELD(memory15))},
    {E::FineVibrato, "FVB", FineVibrato, MemoryA(0x2000, VX_MEMORY_FIELD(memory16))},
    {E::VibratoWaveform, "VWF", VibratoWaveform, NoMemory},
    {E::Tremolo, "TRE", Tremolo, MemoryA(0x4000, VX_MEMORY_FIELD(memory18))},
    {E::TremoloWaveform, "TWF", TremoloWaveform, NoMemory},
    {E::PositionJump, "JMP", PositionJump, NoMemory},
    {E::PatternBreak, "BRK", PatternBreak, NoMemory},
    {E::PatternLoop, "LOP", PatternLoop, NoMemory},
    {E::PatternDelay, "PDL", PatternDelay, NoMemory},
    {E::SampleOffset, "OFS", SampleOffset, MemoryA(0x8000, VX_MEMORY_FIELD(memory24), 256)},
    {E::GlissandoControl, "GLS", GlissandoControl, NoMemory},
    {E::SetFinetune, "FIN", SetFinetune, NoMemory},
    {E::SetPanning, "PAN", SetPanning, NoMemory},
    {E::PanningPosition, "PPS", PanningPosition, NoMemory},
    {E::PanningSignedPosition, "PSP", PanningSignedPosition, NoMemory},
    {E::Retrigger, "RTG", Retrigger, MemoryA(0x10000, VX_MEMORY_FIELD(memory31))},
    {E::NoteCut, "CUT", NoteCut, MemoryA(0x20000, VX_MEMORY_FIELD(memory32))},
    {E::NoteDelay, "DLY", NoteDelay, MemoryA(0x40000, VX_MEMORY_FIELD(memory33))},
    {E::ConditionalTrigger, "CTR", ConditionalTrigger, MemoryA(0x80000, VX_MEMORY_FIELD(memory34))},
    {E::Tremor, "TRM", Tremor, MemoryA(0x100000, VX_MEMORY_FIELD(memory35))},
    {E::SetSpeed, "SPD", SetSpeed, NoMemory},
    {E::SetTempo, "TMP", SetTempo, NoMemory},
    {E::KeyOffCommand, "KOF", KeyOffCommand, NoMemory},
    {E::PanningSlideLeft, "PSL", PanningSlideLeft, MemoryA(0x200000, VX_MEMORY_FIELD(memory39))},
    {E::PanningSlideRight, "PSR", PanningSlideRight, MemoryA(0x400000, VX_MEMORY_FIELD(memory40))},
    {E::VolumeSlide, "VSL", VolumeSlide, MemoryB(0x1, VX_MEMORY_FIELD(memory96))},
    {E::VibratoVolumeSlide, "VVS", VibratoVolumeSlide, MemoryB(0x2, VX_MEMORY_FIELD(memory97))},
    {E::PortamentoVolumeSlide, "PVS", PortamentoVolumeSlide,
     MemoryB(0x4, VX_MEMORY_FIELD(memory98))},
    {E::PortamentoUpEx, "PUX", PortamentoUpEx, MemoryB(0x8, VX_MEMORY_FIELD(memory99))},
    {E::PortamentoDownEx, "PDX", PortamentoDownEx, MemoryB(0x10, VX_MEMORY_FIELD(memory100))},
    {E::VolumeSlideEx, "VSX", VolumeSlideEx, MemoryB(0x20, VX_MEMORY_FIELD(memory101))},
    {E::RetriggerVolume, "RTV", RetriggerVolume,
     MemoryB(0x40, VX_MEMORY_FIELD(memory31))},  // shared with 31
    {E::GlobalVolumeSlide, "GVS", GlobalVolumeSlide, MemoryB(0x80, VX_MEMORY_FIELD(memory103))},
    {E::PanningSlide, "PSD", PanningSlide, MemoryB(0x100, VX_MEMORY_FIELD(memory105))},
    {E::SetVibratoSpeed, "VSP", SetVibratoSpeed, NoMemory},
    {E::VibratoVolumeSlideEx, "VVX", VibratoVolumeSlideEx,
     MemoryB(0x200, VX_MEMORY_FIELD(memory107))},
    {E::PortamentoVolumeSlideEx, "PVX", PortamentoVolumeSlideEx,
     MemoryB(0x400, VX_MEMORY_FIELD(memory108))},
};

// The order must be strictly increasing, so a duplicate number fails as well as a misplaced one.
// Otherwise FindEntry would see only the first of two entries, and the Begin and End pointers
// would not walk the commands in number order.
constexpr bool InNumberOrder() {
    for (std::size_t i = 1; i < std::size(Descriptors); ++i) {
        if (Descriptors[i - 1].command >= Descriptors[i].command) return false;
    }
    return true;
}
static_assert(InNumberOrder(), "descriptors in command-number order");

// A linear scan of the 51 entries. It is constexpr so that EntryAt can resolve every table
// position at compile time; FindEffect runs the same scan at run time.
constexpr const EffectDescriptor* FindEntry(std::size_t number) {
    for (const EffectDescriptor& entry : Descriptors) {
        if (static_cast<std::size_t>(entry.command) == number) return &entry;
    }
    return nullptr;
}

// EntryAt packs each rule with RuleOf, so a rule that RuleFits rejects stops the build here.
static_assert(
    [] {
        for (const EffectDescriptor& entry : Descriptors) {
            if (!RuleFits(entry.memory)) return false;
        }
        return true;
    }(),
    "every memory rule fits its four bytes");

// Command numbers 0 to 40 and 96 to 108 as table positions 0 to 53.
constexpr uint32_t FirstCombinedCommand = 96;
// The gap is 55, so number 96 maps to position 41 and 108 to 53; numbers 41 to 95 have no
// position.
constexpr uint32_t CombinedCommandGap = FirstCombinedCommand - 41;

// Works out the command number a position stands for and copies that command's routine and packed
// rule. Positions for numbers 0, 25 and 104 have no descriptor and get a null action, which
// FindCommandEntry reports as no command.
template <std::size_t Position>
constexpr CommandEntry EntryAt() {
    constexpr std::size_t number = Position < 41 ? Position : Position + CombinedCommandGap;
    if constexpr (FindEntry(number) != nullptr) {
        return {FindEntry(number)->action, RuleOf(FindEntry(number)->memory)};
    } else {
        return {nullptr, {}};
    }
}

// Expands the index pack into one EntryAt call per position, so the table is a constant derived
// from Descriptors.
template <std::size_t... Positions>
constexpr std::array<CommandEntry, sizeof...(Positions)> BuildEffectTable(
    std::index_sequence<Positions...>) {
    return {{EntryAt<Positions>()...}};
}

// 109 - 55 = 54 positions, 0 to 53.
constexpr std::size_t TablePositions = EffectCommandCount - CombinedCommandGap;

// The routines and memory rules the row processing runs: only the routines stay in the program,
// each with its rule in four bytes beside it, and one routine applies every rule.
constexpr std::array<CommandEntry, TablePositions> EffectTable =
    BuildEffectTable(std::make_index_sequence<TablePositions>());

}  // namespace

// Reverses EntryAt's mapping. For example, 102 becomes position 47. 50 falls in the gap, and 200
// becomes 145, past the table; both give null. 0, 25 and 104 also give null, since their entries
// have no routine.
const CommandEntry* FindCommandEntry(uint8_t number) {
    uint32_t position = number;
    if (position >= FirstCombinedCommand) {
        position -= CombinedCommandGap;
    } else if (position > 40) {
        return nullptr;
    }
    if (position >= TablePositions || EffectTable[position].action == nullptr) return nullptr;
    return &EffectTable[position];
}

// The rule turns the raw parameter into the value the routine receives; a number without a command
// does nothing. Combined commands come through here, so the 0 they pass to Vibrato or
// TonePortamento goes through that command's own rule.
void RunEffectCommand(ModulePlayer& player, EffectCommand command, uint8_t parameter) {
    const CommandEntry* entry = FindCommandEntry(static_cast<uint8_t>(command));
    if (entry != nullptr) entry->action(player, RecallParameter(player, entry->rule, parameter));
}

// Bounds of the static array, in command-number order as the static_assert above requires.
const EffectDescriptor* const EffectDescriptorsBegin = std::begin(Descriptors);
const EffectDescriptor* const EffectDescriptorsEnd = std::end(Descriptors);

// Reads the descriptors, not EffectTable, so the caller gets the mnemonic and the unpacked memory
// description.
const EffectDescriptor* FindEffect(uint8_t number) {
    return FindEntry(number);
}

// A linear scan with strcmp, so mnemonic must be a NUL-terminated string; the first match is
// returned.
const EffectDescriptor* FindEffect(const char* mnemonic) {
    for (const EffectDescriptor& entry : Descriptors) {
        if (std::strcmp(entry.mnemonic, mnemonic) == 0) return &entry;
    }
    return nullptr;
}

// Collects descriptor bits only, so GlobalSlideUpBit and GlobalSlideDownBit are not among them.
uint32_t AllMemoryBits(MemoryMask mask) {
    uint32_t bits = 0;
    for (const EffectDescriptor& entry : Descriptors) {
        if (entry.memory.mask == mask) bits |= entry.memory.bit;
    }
    return bits;
}

// For example, {Vibrato, VolumeSlide} with mask A gives 0x1000, because VolumeSlide remembers in
// mask B. Numbers without a descriptor are skipped.
uint32_t MemoryBits(MemoryMask mask, std::initializer_list<EffectCommand> commands) {
    uint32_t bits = 0;
    for (EffectCommand command : commands) {
        const EffectDescriptor* entry = FindEntry(static_cast<uint8_t>(command));
        if (entry != nullptr && entry->memory.mask == mask) bits |= entry->memory.bit;
    }
    return bits;
}

// The effect ticks of a row: every armed continuous effect of every channel, in a fixed order
// (the order is audible when two effects of one channel set the same voice value).
void ModulePlayer::ApplyTickEffects() {
    // The steps work on currentChannel, so it is set first. channel is a reference to the live
    // state, so each test sees what the earlier steps left.
    for (uint32_t i = 0; i < channelCount; ++i) {
        currentChannel = &channels[i];
        const ChannelState& channel = channels[i];
        if (channel.arpeggioActive) ArpeggioStep();
        if (channel.slideUpActive) SlidePeriodDown(channel.slideUpAmount);
        if (channel.slideDownActive) SlidePeriodUp(channel.slideDownAmount);
        // Called for every channel; the step itself decides whether a slide is armed.
        VolumeSlideStep();
        if (channel.portamentoActive) PortamentoStep();
        if (channel.vibratoActive) VibratoStep();
        if (channel.tremoloActive) TremoloStep();
        // The interval must be nonzero, because RetriggerStep takes the tick modulo it.
        if (channel.retriggerInterval != 0) RetriggerStep();
        // A cut tick of 0 means no cut is pending, because NoteCut with 0 releases the note at
        // once instead of storing a tick.
        if (channel.cutTick != 0) NoteCutStep();
        if (channel.delayActive) NoteDelayStep();
        if (channel.tremorActive) TremorStep();
        if (channel.panLeftActive || channel.panRightActive) PanningSlideStep();
        // This runs once for each channel that armed a slide: two channels each sliding up by 2
        // raise the global volume by 16 per tick.
        if (channel.globalUpActive || channel.globalDownActive) GlobalVolumeSlideStep();
    }
    // Cleared after the last channel, so no channel stays current outside the tick steps.
    currentChannel = nullptr;
}
