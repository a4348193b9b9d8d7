// Writes the seed modules of the loader and playback fuzz targets into the directory given as
// argument: small and rich modules for the loader, and songs that use every effect command, in
// each pitch mode, for playback.
#include <cstdio>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "tools/common/module_writer.h"

namespace {

// Fills only the instrument, the note and the first effect column; the empty braces
// value-initialise every other field.
PatternCell NoteCell(uint16_t instrument, uint8_t note, uint8_t effect = 0, uint8_t param = 0) {
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = effect;
    cell.param1 = param;
    return cell;
}

// The smallest seed: two channels, patterns of 4 and 2 rows played in order, one instrument and a
// six-frame 8-bit sample; main writes it both packed and raw.
ModuleContent Small(bool packed) {
    ModuleContent content;
    content.packed = packed;
    content.channelCount = 2;
    content.patterns = {ModulePattern::Empty(4, 2), ModulePattern::Empty(2, 2)};
    // cell takes a row, a channel and the pattern's channel count, as the calls in EveryCommand
    // show; instrument numbers start at 1, as 1 + i % 3 over three instruments there shows.
    content.patterns[0].cell(0, 0, 2) = NoteCell(1, 49);
    content.patterns[1].cell(1, 1, 2) = NoteCell(1, 61, 0x0F, 3);
    content.orders = {0, 1};
    content.instruments = {InstrumentForSample(0)};
    content.samples = {ModuleSample::Pcm8({0, 10, 20, 30, -30, -20}, 8363)};
    return content;
}

// Covers what Small leaves out: song flags, memory masks, per-channel defaults, a 255-row pattern,
// skip and end markers in the order list, envelopes, and delta-coded, looped, stereo and empty
// samples.
ModuleContent Rich(bool packed) {
    ModuleContent content;
    content.packed = packed;
    content.songFlags = LinearMode | CentredPanningCommand | EndMarkerSkipped;
    content.memoryMaskA = 0x01FFFFFF;
    content.memoryMaskB = 0x7FF;
    content.instrumentFlags = InstrumentReplaysNote;
    content.channelCount = 3;
    content.channelDefaults = {-64, 0, 127};
    content.patterns = {ModulePattern::Empty(3, 3), ModulePattern::Empty(5, 3),
                        ModulePattern::Empty(255, 3)};
    content.patterns[0].cell(0, 0, 3) = NoteCell(1, 49, 0x80 | 3, 0x20);
    content.patterns[0].cell(2, 2, 3) = NoteCell(2, 255);
    content.patterns[1].cell(0, 1, 3) = NoteCell(2, 61);
    // Row 254 is the last row of the 255-row pattern, and channel 2 is the last of three.
    content.patterns[2].cell(254, 2, 3) = NoteCell(1, 1, 1, 0x37);
    // An order follows OrderEnd, so the list carries an entry after its end marker.
    content.orders = {0, 1, OrderSkip, 2, OrderEnd, 0};
    Instrument first = InstrumentForSample(0);
    first.envelopeFlags = 0x3F;
    first.volumeEnvelopePoints[0] = {0, 0};
    first.volumeEnvelopePoints[1] = {4, 255};
    first.volumePointCount = 2;
    first.volumeSustainPoint = 1;
    // Only panning point 1 is set; point 0 keeps what InstrumentForSample gave it.
    first.panningEnvelopePoints[1] = {8, -64};
    first.panningPointCount = 2;
    first.panningLoopEnd = 1;
    first.fadeOut = 0x400;
    Instrument second = InstrumentForSample(1);
    // The loop starts at 60, so notes below 60 keep the map InstrumentForSample(1) built, apart
    // from note 0.
    for (uint32_t n = 60; n < InstrumentMapNotes; ++n) second.sampleMap[n] = 2;
    second.sampleMap[0] = 3;
    content.instruments = {first, second};
    ModuleSample delta8 = ModuleSample::Pcm8({10, 15, 10, -128, 127, 0}, 8363);
    delta8.deltaCoded = true;
    // The 16-bit delta sample holds both int16 extremes, and its ping-pong loop bounds 1 and 4 lie
    // inside its five values.
    ModuleSample delta16 = ModuleSample::Pcm16({1000, -1000, 32767, -32768, 5}, 22050);
    delta16.deltaCoded = true;
    delta16.loop = true;
    delta16.pingPong = true;
    delta16.loopStart = 1;
    delta16.loopEnd = 4;
    ModuleSample copied = ModuleSample::Pcm8({1, 2, 3}, 44100);
    copied.copyData = true;
    copied.loop = true;
    copied.loopEnd = 3;
    ModuleSample stereo = ModuleSample::Pcm16({1, 2, 3, 4}, 48000);
    stereo.channels = 2;
    stereo.deltaCoded = true;
    // The Empty sample sits fourth, between samples that carry data.
    content.samples = {delta8, delta16, copied, ModuleSample::Empty(), stereo};
    return content;
}

// Adds a second effect column to NoteCell's cell; with the defaults EffectCommand(0) and 0, that
// column stays zero.
PatternCell CommandCell(uint16_t instrument, uint8_t note, EffectCommand first, uint8_t param1,
                        EffectCommand second = EffectCommand(0), uint8_t param2 = 0) {
    PatternCell cell = NoteCell(instrument, note, static_cast<uint8_t>(first), param1);
    cell.effect2 = static_cast<uint8_t>(second);
    cell.param2 = param2;
    return cell;
}

using E = EffectCommand;

// Every effect command with a parameter that does something, and a second command that shares
// the row with it; the song-flow commands have a pattern of their own.
struct CommandUse {
    EffectCommand command;
    uint8_t parameter;
    // EffectCommand(0) with parameter 0 here leaves the row with a single command.
    EffectCommand second;
    uint8_t secondParameter;
};

// There are 31 entries; Arpeggio and PortamentoDown appear a second time on the same row with
// parameter 0, and TonePortamento has two entries, with 0x10 and 0x20.
const CommandUse CommandUses[] = {
    {E::Arpeggio, 0x47, E::Arpeggio, 0x00},
    {E::PortamentoUp, 0x08, E(0), 0},
    {E::PortamentoDown, 0x06, E::PortamentoDown, 0x00},
    {E::TonePortamento, 0x10, E(0), 0},
    {E::FinePortamentoUp, 0x03, E::FinePortamentoDown, 0x02},
    {E::ExtraFinePortamentoUp, 0x05, E::ExtraFinePortamentoDown, 0x09},
    {E::SetVolumeCommand, 0x40, E::VolumeSlideUp, 0x02},
    {E::VolumeSlideDown, 0x03, E::FineVolumeUp, 0x04},
    {E::FineVolumeDown, 0x05, E::SetGlobalVolume, 0xC0},
    {E::VibratoWaveform, 0x01, E::Vibrato, 0x48},
    {E::FineVibrato, 0x3F, E(0), 0},
    {E::TremoloWaveform, 0x02, E::Tremolo, 0x66},
    {E::SampleOffset, 0x02, E::GlissandoControl, 0x01},
    {E::TonePortamento, 0x20, E(0), 0},
    {E::SetFinetune, 0x0E, E::SetPanning, 0x20},
    {E::PanningPosition, 0x03, E::PanningSignedPosition, 0x0C},
    {E::Retrigger, 0x02, E::NoteCut, 0x04},
    {E::NoteDelay, 0x02, E::ConditionalTrigger, 0x01},
    {E::Tremor, 0x21, E::KeyOffCommand, 0},
    {E::PanningSlideLeft, 0x05, E::PanningSlideRight, 0x03},
    {E::VolumeSlide, 0x0F, E::VibratoVolumeSlide, 0x20},
    {E::PortamentoVolumeSlide, 0x02, E::PortamentoUpEx, 0xF3},
    {E::PortamentoDownEx, 0xE4, E::VolumeSlideEx, 0x37},
    {E::RetriggerVolume, 0x93, E::GlobalVolumeSlide, 0x02},
    {E::PanningSlide, 0x40, E::SetVibratoSpeed, 0x06},
    {E::VibratoVolumeSlideEx, 0xF0, E::PortamentoVolumeSlideEx, 0x0F},
    {E::PortamentoUpEx, 0x20, E::PortamentoDownEx, 0xF2},
    {E::NoteCut, 0x00, E::NoteDelay, 0x00},
    {E::KeyOffCommand, 0, E::FineVolumeUp, 0x0F},
    {E::SetSpeed, 0x04, E::SetTempo, 0xA0},
    {E::GlobalVolumeSlide, 0x30, E::SetSpeed, 0x03},
};

// A song in the given pitch mode whose first pattern runs through CommandUses on four channels,
// each command on a row with a note, the next row continuing it without a note; the second
// pattern holds the song-flow commands (loops, a loop end that repeats its row, breaks and jumps).
ModuleContent EveryCommand(uint32_t songFlags, bool memory) {
    constexpr uint32_t channels = 4;
    ModuleContent content;
    content.songFlags = songFlags;
    // Without memory both masks are 0; with it they take the values Rich uses.
    content.memoryMaskA = memory ? 0x01FFFFFF : 0;
    content.memoryMaskB = memory ? 0x7FF : 0;
    content.instrumentFlags = memory ? InstrumentReplaysNote : InstrumentKeepsVolume;
    content.channelCount = channels;
    content.channelDefaults = {-128, -40, 40, 127};
    content.initialSpeed = 3;
    content.initialTempo = 200;

    // The 31 uses give a commands pattern of 62 rows, two per use.
    const uint32_t uses = sizeof CommandUses / sizeof CommandUses[0];
    ModulePattern commands = ModulePattern::Empty(2 * uses, channels);
    for (uint32_t i = 0; i < uses; ++i) {
        const CommandUse& use = CommandUses[i];
        // For i = 13: channel 1, instrument 2 and note 25 + 91 % 72 = 44; the formula keeps every
        // note between 25 and 96.
        const uint32_t channel = i % channels;
        const uint16_t instrument = static_cast<uint16_t>(1 + i % 3);
        const uint8_t note = static_cast<uint8_t>(25 + (i * 7) % 72);
        commands.cell(2 * i, channel, channels) = CommandCell(
            instrument, note, use.command, use.parameter, use.second, use.secondParameter);
        // The follow-up row repeats both commands with parameter 0 and no instrument or note, on
        // the same channel.
        commands.cell(2 * i + 1, channel, channels) =
            CommandCell(0, 0, use.command, 0, use.second, 0);
        // A neighbour channel plays on with a note off or a volume byte.
        PatternCell& other = commands.cell(2 * i + 1, (channel + 1) % channels, channels);
        // Even uses get instrument 0 with NoteOff, odd ones the use's own instrument and note; the
        // volume i * 8 runs from 0 to 240 over the 31 uses, so it fits a byte.
        other = NoteCell(i % 2 == 0 ? 0 : instrument, i % 2 == 0 ? NoteOff : note);
        // NoteCell left effect1 at 0, so effect1 ends up holding only CellVolumeFlag.
        other.effect1 |= CellVolumeFlag;
        other.volume = static_cast<uint8_t>(i * 8);
    }

    ModulePattern flow = ModulePattern::Empty(16, channels);
    flow.cell(1, 0, channels) = CommandCell(1, 49, E::PatternLoop, 0);
    flow.cell(2, 0, channels) = CommandCell(0, 0, E::PatternLoop, 1, E::PatternDelay, 1);
    flow.cell(2, 1, channels) = CommandCell(2, 61, E::PatternDelay, 2);
    flow.cell(4, 2, channels) = CommandCell(0, 0, E::PatternLoop, 0);
    // Once the loop is done, the break goes on at row 8 of the flow pattern's second order,
    // where a break, then a jump with a break past the end of the pattern reached.
    flow.cell(6, 1, channels) = CommandCell(0, 0, E::PatternBreak, 0x08);
    flow.cell(6, 2, channels) = CommandCell(0, 0, E::PatternLoop, 2);
    flow.cell(8, 0, channels) = CommandCell(0, 0, E::PatternBreak, 0x12);
    flow.cell(8, 3, channels) = CommandCell(3, 73, E::PositionJump, 4, E::PatternBreak, 0x09);

    content.patterns = {commands, flow, ModulePattern::Empty(1, channels)};
    // Only patterns 0 to 2 exist, so order 7 names a missing one; OrderSkip and OrderEnd sit
    // mid-list, and the entry after OrderEnd names pattern 1 again.
    content.orders = {0, 1, OrderSkip, 1, 2, 7, OrderEnd, 1};

    Instrument enveloped = InstrumentForSample(0);
    enveloped.envelopeFlags = 0x3F;
    enveloped.volumeEnvelopePoints[0] = {0, 64};
    enveloped.volumeEnvelopePoints[1] = {3, 255};
    enveloped.volumeEnvelopePoints[2] = {9, 128};
    enveloped.volumeEnvelopePoints[3] = {14, 0};
    // The points sit at positions 0, 3, 9 and 14; point 1 is both the sustain point and the loop
    // start, and the loop ends at point 2.
    enveloped.volumePointCount = 4;
    enveloped.volumeSustainPoint = 1;
    enveloped.volumeLoopStart = 1;
    enveloped.volumeLoopEnd = 2;
    enveloped.panningEnvelopePoints[0] = {0, -128};
    enveloped.panningEnvelopePoints[1] = {5, 127};
    enveloped.panningEnvelopePoints[2] = {10, 0};
    // Three panning points sit at positions 0, 5 and 10, with the sustain on the last one and the
    // loop end on point 1.
    enveloped.panningPointCount = 3;
    enveloped.panningSustainPoint = 2;
    enveloped.panningLoopEnd = 1;
    enveloped.fadeOut = 0x800;
    Instrument split = InstrumentForSample(1);
    // Notes from 48 up use map entry 2; noteMap shifts each note up by one, so note 0 becomes 1,
    // and caps the result at 119.
    for (uint32_t n = 48; n < InstrumentMapNotes; ++n) split.sampleMap[n] = 2;
    for (uint32_t n = 0; n < InstrumentMapNotes; ++n)
        split.noteMap[n] = static_cast<uint8_t>(n + 1 < 120 ? n + 1 : 119);
    // Index 3 is the ModuleSample::Empty() entry of samples below.
    Instrument silent = InstrumentForSample(3);
    content.instruments = {enveloped, split, silent};

    ModuleSample looped =
        ModuleSample::Pcm8({0, 40, 80, 120, 80, 40, 0, -40, -80, -120, -80, -40}, 8363);
    looped.loop = true;
    looped.loopStart = 2;
    // loopEnd 12 equals the frame count of this twelve-value sample.
    looped.loopEnd = 12;
    // tuning takes one of two values depending on whether LinearMode or AmigaFinetuneMode is set;
    // the stereo sample gets 0 outside those modes.
    looped.tuning = (songFlags & (LinearMode | AmigaFinetuneMode)) ? 140 : 8363;
    looped.relativeNote = 12;
    looped.defaultVolume = 200;
    looped.defaultPanning = -128;
    ModuleSample pingPong =
        ModuleSample::Pcm16({0, 9000, 18000, 27000, 18000, 9000, 0, -9000, -18000}, 22050);
    pingPong.deltaCoded = true;
    pingPong.loop = true;
    pingPong.pingPong = true;
    pingPong.loopStart = 1;
    pingPong.loopEnd = 8;
    pingPong.tuning = (songFlags & (LinearMode | AmigaFinetuneMode)) ? 100 : 8000;
    pingPong.relativeNote = -5;
    ModuleSample stereo = ModuleSample::Pcm8({10, -10, 20, -20, 30, -30, 40, -40}, 44100);
    stereo.channels = 2;
    stereo.tuning = (songFlags & (LinearMode | AmigaFinetuneMode)) ? 128 : 0;
    content.samples = {looped, pingPong, stereo, ModuleSample::Empty()};
    return content;
}

// Writes directory/name.vxm; the file is closed even after a short write, and success needs both a
// full write and a clean close.
bool Write(const std::string& directory, const std::string& name, const ModuleContent& content) {
    const std::vector<uint8_t> image = BuildModuleImage(content);
    const std::string path = directory + "/" + name + ".vxm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a seed cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    // Small's layout with every cell cleared: each pattern is rebuilt empty at its own row count
    // and the content's channel count.
    ModuleContent empty = Small(true);
    for (ModulePattern& pattern : empty.patterns)
        pattern = ModulePattern::Empty(pattern.rows, empty.channelCount);
    // The && chain stops at the first failed write, so the seeds after it are not written; the
    // five EveryCommand calls combine different song flags with memory on or off.
    const bool ok =
        Write(argv[1], "small_packed", Small(true)) && Write(argv[1], "small_raw", Small(false)) &&
        Write(argv[1], "rich_packed", Rich(true)) && Write(argv[1], "rich_raw", Rich(false)) &&
        Write(argv[1], "no_runs", empty) &&
        Write(argv[1], "commands_amiga", EveryCommand(AmigaLimits, false)) &&
        Write(argv[1], "commands_amiga_memory",
              EveryCommand(RowTimeVolumeSlides | TremorKeepsTimes, true)) &&
        Write(argv[1], "commands_finetune",
              EveryCommand(AmigaFinetuneMode | CentredPanningCommand, true)) &&
        Write(argv[1], "commands_linear", EveryCommand(LinearMode | EndMarkerSkipped, false)) &&
        Write(argv[1], "commands_linear_memory",
              EveryCommand(LinearMode | RowTimeVolumeSlides, true));
    if (!ok) {
        std::fprintf(stderr, "make_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
