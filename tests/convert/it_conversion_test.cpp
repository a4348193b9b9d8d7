// Small IT files written here, read and converted: the header and channels, pattern packing,
// sample formats, instruments with their keyboards and envelopes, the volume column and its
// memory, tone portamentos that start notes, what the report counts, and malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tests/support/it_writer.h"
#include "tests/support/tool_run.h"
#include "tools/convert/byte_reader.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/convert/it_reader.h"
#include "tools/convert/tracker_to_module.h"
#include "tools/vxconvert/convert_command.h"

namespace {

// The effect column numbers letters from A as 1, so tone portamento Gxx is effect 7 here. The
// volume-column cells use raw byte values instead.
constexpr uint8_t kG = 7;  // the letter G

// Each test runs its plan through WriteIt and then ReadIt, so it depends on the writer's byte
// layout as well as on the reader. The result is the parsed module, before any conversion.
TrackerModule Read(const ItSongPlan& plan) {
    const std::vector<uint8_t> file = WriteIt(plan);
    return ReadIt(file.data(), file.size());
}

// The report is passed in and added to, not cleared. A caller that reuses one report for several
// conversions therefore collects the counts of all of them.
ModuleContent Convert(const ItSongPlan& plan, ConversionReport& report) {
    ConversionOptions options;
    options.panLaw = PanLaw::Ours;
    return TrackerToModule(Read(plan), report, options);
}

// Builds 64 frames of a ramp that repeats every 16 frames. The values are (i % 16 - 8) * 9,
// running from -72 at i = 0 up to 63 at i = 15. The 16-bit variant starts with the same small
// values.
ItSamplePlan Tone(bool sixteenBit = false) {
    ItSamplePlan s;
    s.sixteenBit = sixteenBit;
    for (int i = 0; i < 64; ++i) s.frames.push_back(static_cast<int16_t>((i % 16 - 8) * 9));
    return s;
}

// One pattern of `rows` rows holding the cells given.
ItSongPlan OneSampleSong(std::vector<ItCellPlan> cells, uint16_t rows = 8) {
    // No instruments are added, so the song plays in sample mode and each cell's instrument field
    // names this sample directly as 1. Cell plans read row, channel, note, instrument, volume,
    // effect, param, and -1 leaves a field empty.
    ItSongPlan song;
    song.samples.push_back(Tone());
    ItPatternPlan p;
    p.rows = rows;
    p.cells = std::move(cells);
    song.patterns.push_back(p);
    return song;
}

// Cells are stored row-major, channelCount per row, and this helper reads pattern 0 only.
const PatternCell& CellAt(const ModuleContent& c, uint32_t row, uint32_t channel) {
    return c.patterns[0].cells[row * c.channelCount + channel];
}

TEST(ItReader, HeaderChannelsAndOrders) {
    // The notes sit on channels 0, 2, 4 and 6, one per row, so channel 6 is the last channel that
    // holds a note.
    ItSongPlan song = OneSampleSong({{0, 0, 60, 1}, {1, 2, 62, 1}, {2, 4, 64, 1}, {3, 6, 65, 1}});
    song.flags = 0x01 | 0x10 | 0x20;  // stereo, old effects, compatible Gxx; Amiga slides
    song.globalVolume = 96;
    song.speed = 4;
    song.tempo = 150;
    song.channelPanning[0] = 0;
    song.channelPanning[2] = 100;        // surround
    song.channelPanning[4] = 0x80 | 32;  // muted
    // Channel 4 is muted but still counted because it holds a note. Channel 8 holds none, so the
    // count stops at 7.
    song.channelPanning[8] = 0x80 | 32;  // muted and empty: not counted
    song.channelVolume[6] = 40;
    // Order 254 is kept as a skip, and everything after the 255 end marker is dropped. Pattern 3
    // is not stored, so it is appended as pattern 1 and its order is renumbered to 1.
    song.orders = {0, 254, 3, 255, 0};  // a skip, a pattern not stored, the end
    const TrackerModule m = Read(song);
    EXPECT_EQ(m.format, TrackerFormat::IT);
    EXPECT_EQ(m.channels, 7u);
    EXPECT_FALSE(m.linearPeriods);
    EXPECT_TRUE(m.stereo && m.oldEffects && m.compatibleGxx);
    EXPECT_FALSE(m.instrumentMode);
    EXPECT_EQ(m.globalVolume, 96);
    EXPECT_EQ(m.initialSpeed, 4);
    EXPECT_EQ(m.initialTempo, 150);
    ASSERT_EQ(m.channelSettings.size(), 7u);
    EXPECT_EQ(m.channelSettings[0].pan, 0);
    EXPECT_TRUE(m.channelSettings[2].surround);
    EXPECT_TRUE(m.channelSettings[4].disabled);
    EXPECT_EQ(m.channelSettings[6].volume, 40);
    // The missing pattern 3 becomes one empty pattern of 64 rows after the stored one.
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 254, 1}));
    ASSERT_EQ(m.patterns.size(), 2u);
    EXPECT_EQ(m.patterns[1].rows, 64u);

    ConversionReport report;
    ConversionOptions options;
    options.panLaw = PanLaw::Ours;
    // PanLaw::Ours is set by hand here because the module is read first and then converted
    // directly, rather than through Convert.
    const ModuleContent c = TrackerToModule(m, report, options);
    EXPECT_EQ(c.songFlags & LinearMode, 0u);
    // Pan 0 on IT's scale becomes -127 on the player's signed scale.
    EXPECT_EQ(c.channelDefaults[0], -127);
    EXPECT_EQ(c.channelDefaults[2], 0);  // surround plays at the centre
    // The muted channel keeps its place in the pattern, but its note is emptied.
    EXPECT_EQ(CellAt(c, 2, 4).note, 0);  // the muted channel's note is left out
    // Channel 6's volume of 40 is reported, not applied.
    EXPECT_EQ(report.count("channel volume below full (played at full)"), 1u) << report.text();
}

TEST(ItReader, PackedCellsRepeatMasksAndValues) {
    ItPatternPlan p;
    p.rows = 4;
    // Each entry starts with a channel byte, the channel number plus one. When 0x80 is set in it,
    // a new mask byte follows; otherwise the channel's last mask is reused. A zero byte ends the
    // row. Mask bits 0x01, 0x02, 0x04 and 0x08 bring a note, an instrument, a volume, and an
    // effect with its param; 0x10 to 0x80 repeat the channel's remembered values instead.
    p.packed = {0x81, 0x0F, 60,  1,  32, 20,   0x10,  // channel 1: every field, mask kept
                0x00,                                 //
                0x01, 254,  2,   33, 20, 0x11,        // the same mask again: note cut, new values
                0x82, 0xF0,       // channel 2: all four fields repeat channel 2's last
                0x00,             //
                0x81, 0x01, 255,  // note off
                0x82, 0x01, 130,  // a note fade
                0x00,             //
                0x81, 0x11, 119,  // B-9; the "last note" bit repeats it
                0x00};
    ItSongPlan song;
    song.samples.push_back(Tone());
    song.patterns.push_back(p);
    const TrackerModule m = Read(song);
    ASSERT_EQ(m.channels, 2u);
    const std::vector<TrackerCell>& cells = m.patterns[0].cells;
    // The reader adds one to IT note numbers, so IT's 60 is read as 61. In the same way, 119
    // becomes 120 below.
    EXPECT_EQ(cells[0].note, 61);  // C-5
    EXPECT_EQ(cells[0].instrument, 1);
    EXPECT_TRUE(cells[0].volumePresent);
    EXPECT_EQ(cells[0].volume, 32);
    // At this stage the effect number and param are kept raw.
    EXPECT_EQ(cells[0].effect, 20);
    EXPECT_EQ(cells[0].param, 0x10);
    EXPECT_EQ(cells[2].note, kTrackerNoteCut);
    EXPECT_EQ(cells[2].volume, 33);
    EXPECT_EQ(cells[2].param, 0x11);
    EXPECT_EQ(cells[3].note, 0);  // channel 2 had no values yet
    EXPECT_FALSE(cells[3].volumePresent);
    EXPECT_EQ(cells[4].note, kTrackerNoteOff);
    EXPECT_EQ(cells[5].note, kTrackerNoteFade);
    EXPECT_EQ(cells[6].note, 120);
}

struct SampleCase {
    const char* name;
    ItSamplePlan plan;
    std::vector<int16_t> expected;  // decoded frames
};

// The unsigned sample must decode to the same signed frames as the signed one. Each case below
// starts from a fresh one-sample song whose only sample is replaced.
TEST(ItReader, SampleFormats) {
    ItSamplePlan plain8 = Tone(), unsigned8 = Tone(), plain16 = Tone(true);
    unsigned8.isSigned = false;
    // Scaling by 300 keeps every value in int16 range: -72 gives -21600 and 63 gives 18900.
    for (int16_t& v : plain16.frames) v = static_cast<int16_t>(v * 300);
    ItSamplePlan packed8 = Tone(), packed16 = plain16, packed215 = plain16;
    packed8.compressed = packed16.compressed = packed215.compressed = true;
    packed215.it215 = true;
    ItSamplePlan stereo = Tone(true);
    stereo.stereo = true;
    // The reader mixes stereo by averaging, for example (100 + 300) / 2 = 200 and (-300 + 100) / 2
    // = -100. The stereo flag stays set so that conversion can report it.
    stereo.frames = {100, 200, -300, 300, 0, 100};  // left 100 200 -300, right 300 0 100
    ItSamplePlan packedStereo = stereo;
    packedStereo.compressed = true;
    const SampleCase cases[] = {
        {"signed 8-bit", plain8, plain8.frames},
        {"unsigned 8-bit", unsigned8, plain8.frames},
        {"16-bit", plain16, plain16.frames},
        {"compressed 8-bit", packed8, plain8.frames},
        {"compressed 16-bit", packed16, plain16.frames},
        {"compressed 16-bit, IT 2.15", packed215, plain16.frames},
        {"stereo, mixed", stereo, {200, 100, -100}},
        {"stereo, compressed", packedStereo, {200, 100, -100}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ItSongPlan song = OneSampleSong({});
        song.samples = {c.plan};
        const TrackerModule m = Read(song);
        ASSERT_EQ(m.instruments.size(), 1u);
        const TrackerSample& s = m.instruments[0].samples.at(0);
        EXPECT_EQ(s.data, c.expected);
        EXPECT_EQ(s.sixteenBit, c.plan.sixteenBit);
        EXPECT_EQ(s.stereo, c.plan.stereo);
    }
}

TEST(ItReader, LoopsRatesAndVolumes) {
    ItSamplePlan s = Tone();
    s.loopFlags = 0x10 | 0x40 | 0x20;  // ping-pong loop and a forward sustain loop
    s.loopStart = 8;
    // Only 64 frames exist, so the loop ends at 64 and its length is 64 - 8 = 56. The sustain loop
    // length is 12 - 4 = 8.
    s.loopEnd = 100;  // past the data: clamped
    s.sustainStart = 4;
    s.sustainEnd = 12;
    s.rate = 22051;
    s.volume = 48;
    s.globalVolume = 32;
    // Bit 0x80 turns the sample's own panning on. The value 16 is then read as 63.
    s.panning = 0x80 | 16;
    ItSongPlan song = OneSampleSong({});
    song.samples = {s};
    const TrackerSample r = Read(song).instruments[0].samples[0];
    EXPECT_EQ(r.loop, TrackerLoop::PingPong);
    EXPECT_EQ(r.loopStart, 8u);
    EXPECT_EQ(r.loopLength, 56u);
    EXPECT_EQ(r.sustainLoop, TrackerLoop::Forward);
    EXPECT_EQ(r.sustainStart, 4u);
    EXPECT_EQ(r.sustainLength, 8u);
    // Half of 22051 is 11025.5, which is stored as 11026.
    EXPECT_EQ(r.c4Speed, 11026u);  // C-5 plays at the rate, C-4 an octave lower
    EXPECT_EQ(r.volume, 48);
    EXPECT_EQ(r.globalVolume, 32);
    EXPECT_TRUE(r.panningOn);
    EXPECT_EQ(r.panning, 63);

    // The global volume is folded into the data, as 16-bit frames.
    ConversionReport report;
    // The 8-bit sample is widened to 16 bits by multiplying by 256. A global volume of 32 of 64
    // then halves it, so the first frame -72 becomes -72 * 256 / 2. The default volume 48 of 64
    // becomes 192.
    const ModuleContent c = Convert(song, report);
    ASSERT_EQ(c.samples[0].bits, 16);
    // Sample data is little-endian bytes, so the first frame is rebuilt from bytes 0 and 1.
    const int16_t first = static_cast<int16_t>(c.samples[0].data[0] | c.samples[0].data[1] << 8);
    EXPECT_EQ(first, s.frames[0] * 256 / 2);
    EXPECT_EQ(c.samples[0].defaultVolume, 192);
    // When both loop kinds are set, the sample is reported once under the message for a sustain
    // loop beside a loop.
    EXPECT_EQ(report.count("sample sustain loop beside a loop (the loop plays from the start)"), 1u)
        << report.text();
}

// Every key plays its own note. Keys below 48 have no sample, 48..59 play sample 1, and from 60 up
// they play sample 2. The volume envelope is on, with a sustain on node 1, and holds values 64, 32
// and 16 at ticks 0, 10 and 20. The pan envelope is on and loops over its two nodes.
ItSongPlan InstrumentSong() {
    ItSongPlan song;
    song.samples = {Tone(), Tone(true)};
    ItInstrumentPlan ins;
    for (int n = 0; n < 120; ++n) {
        ins.keyboard[n][0] = static_cast<uint8_t>(n);
        ins.keyboard[n][1] = n < 48 ? 0 : n < 60 ? 1 : 2;  // C-4..B-4 sample 1, from C-5 sample 2
    }
    ins.keyboard[72][0] = 74;  // C-6 plays sample 2 two semitones up
    ins.fadeOut = 64;
    ins.volumeEnvelope = {1 | 4, 0, 0, 1, 1, {{64, 0}, {32, 10}, {16, 20}}};
    ins.panEnvelope = {1 | 2, 0, 1, 0, 0, {{-32, 0}, {32, 8}}};
    song.instruments.push_back(ins);
    ItPatternPlan p;
    p.rows = 4;
    // Channel 0 plays notes 60, 72 and 40. Note 40 lands on a key without a sample.
    p.cells = {{0, 0, 60, 1}, {1, 0, 72, 1}, {2, 0, 40, 1}};
    song.patterns.push_back(p);
    return song;
}

TEST(ItInstruments, KeyboardEnvelopesAndFadeOut) {
    ConversionReport report;
    const ModuleContent c = Convert(InstrumentSong(), report);
    EXPECT_TRUE(report.empty()) << report.text();
    ASSERT_EQ(c.instruments.size(), 1u);
    const Instrument& ins = c.instruments[0];
    // Samples: 1, 2, sample 2 two semitones up, and a silent one for the keys without sample.
    ASSERT_EQ(c.samples.size(), 4u);
    // The sample map is indexed by our note minus one, and it gives 0-based converted sample
    // numbers. Our 73 is IT key 72, which is remapped to 74 and so needs the transposed copy at
    // index 2.
    EXPECT_EQ(ins.sampleMap[61 - 1], 1);  // our note 61 is IT's C-5
    EXPECT_EQ(ins.sampleMap[50 - 1], 0);
    EXPECT_EQ(ins.sampleMap[73 - 1], 2);
    EXPECT_EQ(ins.sampleMap[40 - 1], 3);
    EXPECT_TRUE(c.samples[3].data.empty());
    EXPECT_EQ(c.samples[2].relativeNote, c.samples[1].relativeNote + 2);
    // The note stays even though its key has no sample; it plays the silent sample instead.
    EXPECT_EQ(CellAt(c, 2, 0).note, 41);

    // The volume envelope neither loops nor is held for ever: IT fades its notes from its end,
    // over 1024 / 64 ticks, which becomes one more point; the fade after the release goes.
    EXPECT_EQ(ins.fadeOut, 0);
    ASSERT_EQ(ins.volumePointCount, 4);
    // The last node is at tick 20, and the fade lasts 1024 / 64 = 16 ticks. That gives a closing
    // point at tick 36 with value 0.
    EXPECT_EQ(ins.volumeEnvelopePoints[3].tick, 36);
    EXPECT_EQ(ins.volumeEnvelopePoints[3].value, 0);
    // Envelope values are scaled from 0..64 to the player's range, so 32 becomes 128.
    EXPECT_EQ(ins.volumeEnvelopePoints[1].value, 128);
    EXPECT_EQ(ins.volumeSustainPoint, 1);
    EXPECT_EQ(ins.envelopeFlags & 0x07u, 0x03u);  // on, sustained
    // Panning -32..32 on our -128..127, looped.
    EXPECT_EQ(ins.panningEnvelopePoints[0].value, -128);
    EXPECT_EQ(ins.panningEnvelopePoints[1].value, 127);
    EXPECT_EQ(ins.envelopeFlags & 0x38u, 0x28u);

    // A looping envelope fades from the release, in our units; without an envelope a flat one
    // keeps a released note playing.
    ItSongPlan looping = InstrumentSong();
    looping.instruments[0].volumeEnvelope.flags |= 2;
    ItSongPlan none = InstrumentSong();
    none.instruments[0].volumeEnvelope.flags = 0;
    // The one report is shared by both conversions, since only the instruments are checked here.
    const ModuleContent l = Convert(looping, report), n = Convert(none, report);
    // When IT's fade is not turned into a point, the fade of 64 is scaled by 32 into the player's
    // units, giving 2048.
    EXPECT_EQ(l.instruments[0].fadeOut, 64 * 32);
    EXPECT_EQ(l.instruments[0].volumePointCount, 3);
    EXPECT_EQ(n.instruments[0].fadeOut, 64 * 32);
    EXPECT_EQ(n.instruments[0].envelopeFlags & 1u, 1u);
    // Without an envelope, a flat envelope at full volume is switched on.
    EXPECT_EQ(n.instruments[0].volumeEnvelopePoints[0].value, 255);
}

struct ReportCase {
    const char* feature;
    void (*change)(ItSongPlan&);
};

TEST(ItInstruments, WhatThePlayerApproximatesIsCountedInNotes) {
    // Each case changes one thing in InstrumentSong and uses a fresh report. The test then expects
    // exactly one count under that exact message, so the message strings must not change.
    const ReportCase cases[] = {
        {"new-note action continue (the old note is cut: one voice per channel)",
         [](ItSongPlan& s) { s.instruments[0].newNoteAction = 1; }},
        {"new-note action fade (the old note is cut: one voice per channel)",
         [](ItSongPlan& s) { s.instruments[0].newNoteAction = 3; }},
        {"duplicate-check action (the channel's one voice is always replaced)",
         [](ItSongPlan& s) { s.instruments[0].duplicateCheck = 1; }},
        {"resonant filter (plays unfiltered)",
         [](ItSongPlan& s) { s.instruments[0].filterCutoff = 0x80 | 40; }},
        {"pitch envelope (not played)",
         [](ItSongPlan& s) {
             s.instruments[0].pitchEnvelope = {1, 0, 0, 0, 0, {{0, 0}, {8, 4}}};
         }},
        {"filter envelope (plays unfiltered)",
         [](ItSongPlan& s) {
             // Only the 0x80 bit separates this from the pitch case above. With it set, the same
             // envelope is reported as a filter envelope.
             s.instruments[0].pitchEnvelope = {0x81, 0, 0, 0, 0, {{0, 0}, {8, 4}}};
         }},
        {"volume or pan swing (every note plays at the instrument's own)",
         [](ItSongPlan& s) { s.instruments[0].volumeSwing = 20; }},
        {"envelope sustain loop over several points (held on its first point)",
         [](ItSongPlan& s) { s.instruments[0].volumeEnvelope.sustainEnd = 2; }},
        {"envelope of more than 12 points (ends at the 12th)",
         [](ItSongPlan& s) {
             // Eleven more nodes make thirteen pan-envelope nodes, one more than twelve.
             for (uint16_t t = 30; t < 41; ++t)
                 s.instruments[0].panEnvelope.nodes.push_back({0, t});
         }},
        {"sample sustain loop (plays on after the note's release)",
         [](ItSongPlan& s) {
             // Sample 2 gets a sustain loop with no normal loop. With both loops set, a different
             // message is counted, as LoopsRatesAndVolumes shows.
             s.samples[1].loopFlags = 0x20;
             s.samples[1].sustainEnd = 32;
         }},
        {"stereo sample (its two channels mixed into one)",
         [](ItSongPlan& s) { s.samples[1].stereo = true; }},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.feature);
        ItSongPlan song = InstrumentSong();
        c.change(song);
        ConversionReport report;
        Convert(song, report);
        EXPECT_EQ(report.count(c.feature), 1u) << report.text();
        // Every note of the song plays the instrument.
        EXPECT_EQ(report.extent(c.feature), "3 of 3 notes played (100.0%)");
    }
}

struct VolumeColumnCase {
    uint8_t byte;
    EffectCommand command;
    uint8_t param;
};

TEST(ItVolumeColumn, CommandsAndVolumes) {
    // Each range starts at a base byte: a0 is 65, b0 is 75, c0 is 85, d0 is 95, e0 is 105 and f0
    // is 115. For example, 67 gives FineVolumeUp 2, and 106 gives PortamentoDown 1 * 4 = 4. Bytes
    // 128..192 set panning 0..64 scaled to 0..255, so 160 gives 128. From 193 the tone-portamento
    // speeds begin: 195 gives 4 and 202 gives 255. From 203 the vibrato depths begin: 207 gives 4.
    const VolumeColumnCase cases[] = {
        {67, EffectCommand::FineVolumeUp, 2},      {80, EffectCommand::FineVolumeDown, 5},
        {94, EffectCommand::VolumeSlideUp, 9},     {96, EffectCommand::VolumeSlideDown, 1},
        {106, EffectCommand::PortamentoDown, 4},   {124, EffectCommand::PortamentoUp, 36},
        {128, EffectCommand::SetPanning, 0},       {160, EffectCommand::SetPanning, 128},
        {192, EffectCommand::SetPanning, 255},     {195, EffectCommand::TonePortamento, 4},
        {202, EffectCommand::TonePortamento, 255}, {207, EffectCommand::Vibrato, 4},
    };
    for (const VolumeColumnCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        ConversionReport report;
        // A note before, so that the tone portamento has one to slide from.
        const ModuleContent m =
            Convert(OneSampleSong({{0, 0, 60, 1}, {1, 0, -1, -1, c.byte}}), report);
        // effect1 holds the volume column's command, and effect2 holds the effect column's.
        EXPECT_EQ(CellAt(m, 1, 0).effect1, static_cast<uint8_t>(c.command));
        EXPECT_EQ(CellAt(m, 1, 0).param1, c.param);
    }
    ConversionReport report;
    // A plain volume 0..64 is scaled by 4 and marked with CellVolumeFlag, so 64 becomes 255 and 20
    // becomes 80.
    const ModuleContent m = Convert(OneSampleSong({{0, 0, 60, 1, 64}, {1, 0, -1, -1, 20}}), report);
    EXPECT_EQ(CellAt(m, 0, 0).effect1, CellVolumeFlag);
    EXPECT_EQ(CellAt(m, 0, 0).volume, 255);
    EXPECT_EQ(CellAt(m, 1, 0).volume, 80);
}

// A slide of 0 repeats the column's last slide; e and f repeat E and F's parameter.
TEST(ItVolumeColumn, SlidesOfZeroTakeTheRememberedValue) {
    ConversionReport report;
    const ModuleContent m = Convert(OneSampleSong({{0, 0, 60, 1, 68},            // a3
                                                   {1, 0, -1, -1, 95},           // d0: 3
                                                   {2, 0, -1, -1, -1, 6, 0x08},  // F08
                                                   {3, 0, -1, -1, 105},          // e0: 8
                                                   {4, 0, -1, -1, 75}}),         // b0: 3
                                    report);
    EXPECT_EQ(CellAt(m, 1, 0).effect1, static_cast<uint8_t>(EffectCommand::VolumeSlideDown));
    EXPECT_EQ(CellAt(m, 1, 0).param1, 3);
    EXPECT_EQ(CellAt(m, 3, 0).effect1, static_cast<uint8_t>(EffectCommand::PortamentoDown));
    EXPECT_EQ(CellAt(m, 3, 0).param1, 8);
    EXPECT_EQ(CellAt(m, 4, 0).effect1, static_cast<uint8_t>(EffectCommand::FineVolumeDown));
    EXPECT_EQ(CellAt(m, 4, 0).param1, 3);
}

// The references start a note with a tone portamento when the channel has none or the
// instrument names another sample; the portamento then goes.
TEST(ItPortamento, StartsTheNoteWhereNothingOrAnotherSampleSounds) {
    // Rows 0..2 use the effect column's G08. Row 3 uses volume-column byte 195, a tone portamento,
    // on both channels.
    ItSongPlan song = OneSampleSong({{0, 0, 60, 1, -1, kG, 8},
                                     {1, 0, 64, 1, -1, kG, 8},
                                     {2, 0, 62, 2, -1, kG, 8},
                                     {3, 0, 60, -1, 195},
                                     {3, 1, 60, 1, 195}});
    // A second sample gives instrument 2 a different sample to name.
    song.samples.push_back(Tone());
    ConversionReport report;
    const ModuleContent m = Convert(song, report);
    const uint8_t portamento = static_cast<uint8_t>(EffectCommand::TonePortamento);
    EXPECT_EQ(CellAt(m, 0, 0).effect2, 0);  // the channel's first note
    EXPECT_EQ(CellAt(m, 1, 0).effect2, portamento);
    EXPECT_EQ(CellAt(m, 2, 0).effect2, 0);  // instrument 2 plays another sample
    EXPECT_EQ(CellAt(m, 3, 0).effect1, portamento);
    // A portamento on a channel's first note has nothing to slide from, so it is dropped and the
    // note simply starts.
    EXPECT_EQ(CellAt(m, 3, 1).effect1, 0);  // the volume column's g on channel 2's first note
}

TEST(ItNotes, CutSilencesAndFadeReleases) {
    // Row 0 plays note 60 at volume 30. Row 1 holds a note cut (254) with volume 40 in the column.
    // Row 2 holds a note fade (130).
    ItSongPlan song = OneSampleSong({{0, 0, 60, 1, 30}, {1, 0, 254, -1, 40}, {2, 0, 130}});
    ConversionReport report;
    const ModuleContent m = Convert(song, report);
    // The cut becomes volume 0 with no note, and it overrides the column's 40.
    EXPECT_EQ(CellAt(m, 1, 0).effect1, CellVolumeFlag);
    EXPECT_EQ(CellAt(m, 1, 0).volume, 0);
    EXPECT_EQ(CellAt(m, 1, 0).note, 0);
    // The fade becomes a release and is reported, because a release also ends the sustain.
    EXPECT_EQ(CellAt(m, 2, 0).note, NoteOff);
    EXPECT_EQ(report.count("note fade (a release: it ends the sustain as well)"), 1u);
}

struct MalformedCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* message;
};

// Offsets in the file InstrumentSong writes: header 192, orders 2, offsets 4 x 4.
constexpr size_t kFirstInstrument = 192 + 2 + 16;
constexpr size_t kFirstSample = kFirstInstrument + 554;
constexpr size_t kPattern = kFirstSample + 2 * 80;

TEST(ItMalformed, FilesNameTheOffsetAndTheReason) {
    // The offset in a message names the start of the damaged structure, not the byte that was
    // changed. Sample data damaged at byte 814 is reported at the sample header 0x2fc, and the
    // envelope change is reported at 0x202, which is kFirstInstrument + 304.
    const MalformedCase cases[] = {
        {"instrument signature", [](std::vector<uint8_t>& f) { f[kFirstInstrument] = 'X'; },
         "instrument 1 header lacks its signature \"IMPI\" (at offset 0xd2)"},
        {"sample signature", [](std::vector<uint8_t>& f) { f[kFirstSample + 80] = 'X'; },
         "sample 2 header lacks its signature \"IMPS\" (at offset 0x34c)"},
        {"sample data past the end", [](std::vector<uint8_t>& f) { f[kFirstSample + 48 + 2] = 1; },
         "sample data runs past the end of the file (at offset 0x2fc)"},
        {"pattern of 0 rows", [](std::vector<uint8_t>& f) { f[kPattern + 2] = 0; },
         "pattern 0 has 0 rows (1 to 255 allowed) (at offset 0x39c)"},
        {"pattern past the end", [](std::vector<uint8_t>& f) { f[kPattern + 1] = 0x40; },
         "pattern 0 data runs past the end of the file (at offset 0x39c)"},
        {"envelope ticks backwards",
         [](std::vector<uint8_t>& f) { f[kFirstInstrument + 304 + 6 + 3 + 1] = 0xFF; },
         "an envelope's node ticks go backwards (at offset 0x202)"},
        {"instrument before IT 2.0",
         [](std::vector<uint8_t>& f) {
             f[42] = 0;
             f[43] = 1;
         },
         "instruments of Impulse Tracker before 2.0 are not supported (at offset 0x2a)"},
        {"orders without a pattern", [](std::vector<uint8_t>& f) { f[192] = 255; },
         "the order list holds no pattern (at offset 0xc0)"},
        {"pattern offset past the end", [](std::vector<uint8_t>& f) { f[192 + 2 + 12 + 3] = 0x40; },
         "pattern header lies at offset 0x4000039c, past the end of the file"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = WriteIt(InstrumentSong());
        // The file is first converted undamaged, so each later failure can only come from the
        // damage.
        ASSERT_TRUE(ConvertTrackerFile(file).ok);
        c.damage(file);
        const ConversionResult r = ConvertTrackerFile(file);
        EXPECT_FALSE(r.ok);
        // A failed conversion must leave no image behind.
        EXPECT_TRUE(r.image.empty());
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
    // Every cut of the file is refused.
    const std::vector<uint8_t> file = WriteIt(InstrumentSong());
    // Every cut length from 0 up to one byte short of the whole file must fail with a message.
    for (size_t size = 0; size < file.size(); ++size) {
        const ConversionResult r =
            ConvertTrackerFile(std::vector<uint8_t>(file.begin(), file.begin() + size));
        EXPECT_FALSE(r.ok) << size;
        EXPECT_FALSE(r.error.empty()) << size;
    }
}

TEST(ItCommand, ConvertsAndRefusesWithTheFileName) {
    const std::string dir = ::testing::TempDir(), out = dir + "it_out.vxm";
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return dir + name;
    };
    // Any output from an earlier run is removed first, so the existence checks below reflect this
    // run only.
    std::remove(out.c_str());
    std::vector<uint8_t> file = WriteIt(InstrumentSong());
    EXPECT_EQ(RunTool(RunConvert, {write("good.it", file), "-o", out}).code, 0);
    EXPECT_TRUE(std::ifstream(out).good());
    std::remove(out.c_str());
    // Corrupting the first byte at kFirstSample breaks sample 1's signature.
    file[kFirstSample] = 'X';
    const ToolRun bad = RunTool(RunConvert, {write("bad.it", file), "-o", out});
    // On failure the tool exits with 1, puts the input's file name before the reason, and leaves
    // no output file.
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(
        bad.err.find("bad.it: sample 1 header lacks its signature \"IMPS\" (at offset 0x2fc)"),
        std::string::npos)
        << bad.err;
    EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
