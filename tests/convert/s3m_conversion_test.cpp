// Small S3M files written here, read and converted: effects by family, the shared effect memory
// resolved into explicit parameters, header and channel settings, instruments and sample
// formats, and malformed files refused with the offset and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tests/support/s3m_writer.h"
#include "tests/support/tool_run.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/convert/s3m_reader.h"
#include "tools/convert/tracker_to_module.h"
#include "tools/vxconvert/convert_command.h"

namespace {

using E = EffectCommand;

constexpr uint8_t Letter(char c) {
    return static_cast<uint8_t>(c - 'A' + 1);
}

S3mSamplePlan Looped(uint32_t c4Speed = 8363) {
    S3mSamplePlan s;
    for (int i = 0; i < 64; ++i) s.frames.push_back(i < 32 ? 60 : -60);
    s.loopEnd = 64;
    s.c4Speed = c4Speed;
    return s;
}

// One pattern of the given rows in channel 1 (a note on row 0 unless the rows say otherwise),
// two channels, one looped sample.
S3mSong OneChannel(const std::vector<std::vector<S3mCell>>& rows) {
    S3mSong song;
    song.patterns = {rows};
    song.orders = {0};
    song.instruments = {Looped()};
    song.channelSettings = {0, 8};
    return song;
}

S3mCell Effect(char letter, uint8_t param, uint8_t channel = 0) {
    S3mCell c;
    c.channel = channel;
    c.effect = Letter(letter);
    c.param = param;
    return c;
}

struct Converted {
    ModuleContent module;
    ConversionReport report;
};

Converted Convert(const S3mSong& song, PanLaw law = PanLaw::Ours) {
    const std::vector<uint8_t> bytes = WriteS3m(song);
    Converted out;
    ConversionOptions options;
    options.panLaw = law;
    out.module = TrackerToModule(ReadS3m(bytes.data(), bytes.size()), out.report, options);
    return out;
}

std::string ToHex(size_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

const PatternCell& CellAt(const Converted& c, uint32_t row, uint32_t channel = 0) {
    return c.module.patterns[0].cells[row * c.module.channelCount + channel];
}

struct EffectCase {
    char letter;
    uint8_t param;
    EffectCommand command;  // 0: no command
    uint8_t expected;
    const char* reported;  // a report line that must name the effect, or null
};

class ScreamEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ScreamEffects, MapOntoOurCommands) {
    const EffectCase& e = GetParam();
    const Converted c = Convert(OneChannel({{Effect(e.letter, e.param)}}));
    const PatternCell& cell = CellAt(c, 0);
    EXPECT_EQ(cell.effect2, static_cast<uint8_t>(e.command)) << e.letter << std::hex << +e.param;
    if (static_cast<uint8_t>(e.command)) {
        EXPECT_EQ(cell.param2, e.expected);
    }
    if (e.reported) {
        EXPECT_EQ(c.report.count(e.reported), 1u) << c.report.text();
    } else {
        EXPECT_TRUE(c.report.empty()) << c.report.text();
    }
}

const E kNone = static_cast<E>(0);

INSTANTIATE_TEST_SUITE_P(
    Families, ScreamEffects,
    ::testing::Values(
        // Volume slides: the fine and the per-tick forms by nibble; both nibbles set and neither
        // F slides down.
        EffectCase{'D', 0x0F, E::VolumeSlideEx, 0x0F, nullptr},
        EffectCase{'D', 0xF2, E::VolumeSlideEx, 0xF2, nullptr},
        EffectCase{'D', 0x3F, E::VolumeSlideEx, 0x3F, nullptr},
        EffectCase{'D', 0x37, E::VolumeSlideEx, 0x07, nullptr},
        EffectCase{'K', 0x52, E::VibratoVolumeSlideEx, 0x02, nullptr},
        EffectCase{'L', 0x40, E::PortamentoVolumeSlideEx, 0x40, nullptr},
        // Pitch: the E and F ranges go as they are; tone portamento, vibrato, arpeggio.
        EffectCase{'E', 0x20, E::PortamentoDownEx, 0x20, nullptr},
        EffectCase{'F', 0xF3, E::PortamentoUpEx, 0xF3, nullptr},
        EffectCase{'F', 0xE3, E::PortamentoUpEx, 0xE3, nullptr},
        EffectCase{'G', 0x10, E::TonePortamento, 0x10, nullptr},
        EffectCase{'H', 0x48, E::Vibrato, 0x48, nullptr},
        EffectCase{'U', 0x48, E::FineVibrato, 0x48, nullptr},
        EffectCase{'J', 0x37, E::Arpeggio, 0x37, nullptr},
        // Volume effects, offset and retrigger.
        EffectCase{'I', 0x21, E::Tremor, 0x21, nullptr},
        EffectCase{'R', 0x44, E::Tremolo, 0x44, nullptr},
        EffectCase{'Q', 0x13, E::RetriggerVolume, 0x13, nullptr},
        EffectCase{'O', 0x10, E::SampleOffset, 0x10, nullptr},
        EffectCase{'V', 0x20, E::SetGlobalVolume, 128, nullptr},
        // Song flow and timing: A00 and a tempo below 0x20 set nothing.
        EffectCase{'A', 0x03, E::SetSpeed, 3, nullptr}, EffectCase{'A', 0x00, kNone, 0, nullptr},
        EffectCase{'B', 0x00, E::PositionJump, 0, nullptr},
        EffectCase{'C', 0x12, E::PatternBreak, 0x12, nullptr},
        EffectCase{'T', 0x7D, E::SetTempo, 125, nullptr}, EffectCase{'T', 0x10, kNone, 0, nullptr},
        // Panning: X00..X80 on our 0..255, XA4 surround at the centre.
        EffectCase{'X', 0x40, E::SetPanning, 0x80, nullptr},
        EffectCase{'X', 0x80, E::SetPanning, 0xFF, nullptr},
        EffectCase{'X', 0xA4, E::SetPanning, 0x80, "XA4 surround (played at the centre)"},
        // The S sub-commands; ScreamTracker 3's finetunes start at 7895 Hz, our table at 8363.
        EffectCase{'S', 0x11, E::GlissandoControl, 1, nullptr},
        EffectCase{'S', 0x20, E::SetFinetune, 8, nullptr},
        EffectCase{'S', 0x28, E::SetFinetune, 0, nullptr},
        EffectCase{'S', 0x32, E::VibratoWaveform, 2, nullptr},
        EffectCase{'S', 0x41, E::TremoloWaveform, 1, nullptr},
        EffectCase{'S', 0x8F, E::PanningPosition, 15, nullptr},
        EffectCase{'S', 0xB2, E::PatternLoop, 2, nullptr},
        EffectCase{'S', 0xC3, E::NoteCut, 3, nullptr}, EffectCase{'S', 0xC0, kNone, 0, nullptr},
        EffectCase{'S', 0xD2, E::NoteDelay, 2, nullptr},
        EffectCase{'S', 0xE3, E::PatternDelay, 3, nullptr},
        EffectCase{'S', 0xF1, kNone, 0, "SFx funk repeat"},
        // Letters ScreamTracker 3 does not play.
        EffectCase{'M', 0x20, kNone, 0, nullptr}, EffectCase{'W', 0x20, kNone, 0, nullptr},
        EffectCase{'Z', 0x20, kNone, 0, "Zxx MIDI macro"}));

// ScreamTracker 3 shares one memory among nearly all its effects, not the ones that set a value
// (A B C T V X). A zero parameter takes the value in play order, and only then.
TEST(ScreamMemory, SharedParametersAreWrittenOut) {
    struct Case {
        std::vector<std::pair<char, uint8_t>> rows;  // channel 1's effects, row by row
        std::vector<uint8_t> expected;               // the converted parameters
    };
    const Case cases[] = {
        {{{'D', 0x05}, {'E', 0x00}, {'K', 0x00}, {'F', 0x00}}, {0x05, 0x05, 0x05, 0x05}},
        {{{'G', 0x10}, {'D', 0x02}, {'G', 0x00}, {'L', 0x00}}, {0x10, 0x02, 0x02, 0x02}},
        {{{'O', 0x20}, {'H', 0x00}, {'T', 0x00}, {'O', 0x00}}, {0x20, 0x20, 0x00, 0x20}},
        {{{'E', 0xF2}, {'E', 0x00}, {'Q', 0x00}}, {0xF2, 0xF2, 0xF2}},
        {{{'G', 0x00}, {'R', 0x31}, {'S', 0x00}}, {0x00, 0x31, 0x01}},  // S00 plays as S31
    };
    for (const Case& c : cases) {
        std::vector<std::vector<S3mCell>> rows;
        for (const auto& e : c.rows) rows.push_back({Effect(e.first, e.second)});
        const Converted converted = Convert(OneChannel(rows));
        for (size_t r = 0; r < c.expected.size(); ++r)
            EXPECT_EQ(CellAt(converted, static_cast<uint32_t>(r)).param2, c.expected[r])
                << c.rows[r].first << " on row " << r;
        EXPECT_EQ(converted.module.memoryMaskA, 0u);
        EXPECT_EQ(converted.module.memoryMaskB, 0u);
    }
}

// Channel memories are separate, and a row the song never plays keeps its zero.
TEST(ScreamMemory, FollowsPlayOrderPerChannel) {
    S3mSong song = OneChannel({{Effect('D', 0x04), Effect('D', 0x00, 1)}, {Effect('E', 0x00)}});
    song.patterns.push_back({{Effect('E', 0x00)}});
    const Converted c = Convert(song);
    EXPECT_EQ(CellAt(c, 0, 1).param2, 0x00);
    EXPECT_EQ(CellAt(c, 1).param2, 0x04);
    EXPECT_EQ(c.module.patterns[1].cells[0].param2, 0x00);
}

// Pattern 0 plays at orders 0 and 2, its first row with another memory each time.
TEST(ScreamMemory, ARowPlayedWithTwoMemoriesIsReported) {
    S3mSong song = OneChannel({{Effect('E', 0x00)}, {Effect('D', 0x03)}, {Effect('C', 0x00)}});
    song.patterns.push_back({{Effect('C', 0x00)}});
    song.orders = {0, 1, 0};
    const Converted c = Convert(song);
    EXPECT_EQ(CellAt(c, 0).param2, 0x00);  // the first play's: nothing remembered yet
    EXPECT_EQ(c.report.count("effect memory differs between plays of a row (the first play's "
                             "parameter is written)"),
              1u)
        << c.report.text();
}

TEST(S3mHeader, FlagsChannelsAndOrders) {
    S3mSong song = OneChannel({{}});
    song.patterns.push_back({{}});
    song.orders = {1, 254, 0, 255, 1};
    song.channelSettings = {0, 8, 0x81, 255, 3};
    song.pans = {0x20, 0x2F, 0x00, 0x00, 0x27};
    song.globalVolume = 32;
    song.flags = 0x10 | 0x40;
    song.speed = 4;
    song.tempo = 150;
    Converted c = Convert(song);
    EXPECT_EQ(c.module.orders, (std::vector<uint32_t>{1, OrderSkip, 0}));
    EXPECT_EQ(c.module.channelCount, 5u);  // up to the last channel in use
    EXPECT_EQ(c.module.channelDefaults, (std::vector<int8_t>{-127, 127, -75, 75, -8}));
    EXPECT_EQ(c.module.initialGlobalVolume, 128);
    EXPECT_EQ(c.module.songFlags & (AmigaLimits | RowTimeVolumeSlides | LinearMode),
              AmigaLimits | RowTimeVolumeSlides);
    EXPECT_EQ(c.module.initialSpeed, 4);
    EXPECT_EQ(c.module.initialTempo, 150);

    // Mono puts every channel in the centre; ScreamTracker 3.00 always slides on tick 0 too;
    // without a pan table the left channels sit at 3 and the right ones at 12 of 15.
    song.master = 0x30;
    song.flags = 0;
    song.tracker = 0x1300;
    c = Convert(song);
    EXPECT_EQ(c.module.channelDefaults, std::vector<int8_t>(5, 0));
    EXPECT_EQ(c.module.songFlags & (AmigaLimits | RowTimeVolumeSlides), RowTimeVolumeSlides);
    song.master = 0xB0;
    song.pans.clear();
    c = Convert(song);
    EXPECT_EQ(c.module.channelDefaults, (std::vector<int8_t>{-75, 75, -75, 75, -75}));
}

// Under the linear pan law a channel keeps the level of its nearer side: the loudest channels'
// is the global volume, the others play instrument copies whose volume envelope holds their level.
TEST(S3mHeader, ChannelLevelsUnderTheLinearPanLaw) {
    S3mCell left, centre, centreAgain;
    left.note = centre.note = S3mNote(4, 0);
    left.instrument = centre.instrument = 1;
    centre.channel = 1;
    centreAgain = centre;
    centreAgain.channel = 2;
    S3mSong song = OneChannel({{left, centre, centreAgain}});
    song.channelSettings = {0, 8, 1};
    song.pans = {0x20, 0x28, 0x28};
    song.globalVolume = 32;
    const Converted c = Convert(song, PanLaw::Linear);
    EXPECT_EQ(c.module.initialGlobalVolume, 128);  // the hard-left channel's level: all of it
    ASSERT_EQ(c.module.instruments.size(), 2u);    // one copy, for both centred channels
    EXPECT_EQ(CellAt(c, 0, 0).instrument, 1);
    EXPECT_EQ(CellAt(c, 0, 1).instrument, 2);
    EXPECT_EQ(CellAt(c, 0, 2).instrument, 2);
    const Instrument& copy = c.module.instruments[1];
    EXPECT_TRUE(copy.envelopeFlags & VolumeEnvelopeOn);
    EXPECT_EQ(copy.volumeEnvelopePoints[0].value, 135);  // pan 8 of 15: 0.531 of the level
    EXPECT_EQ(copy.fadeOut, 0xFFFF);                     // a key-off still ends the note at once
    EXPECT_EQ(copy.sampleMap[60], c.module.instruments[0].sampleMap[60]);
    EXPECT_FALSE(c.module.instruments[0].envelopeFlags & VolumeEnvelopeOn);
}

// Notes, the note cut, volumes, instruments; a disabled channel keeps its effects but not its
// notes.
TEST(S3mCells, NotesVolumesAndDisabledChannels) {
    S3mCell note;
    note.note = S3mNote(4, 0);
    note.instrument = 1;
    note.volume = 32;
    S3mCell cut;
    cut.note = 254;
    S3mCell high = note;
    high.note = S3mNote(9, 11);
    high.volume = 70;
    S3mCell muted = note;
    muted.channel = 1;
    muted.effect = Letter('A');
    muted.param = 3;
    S3mSong song = OneChannel({{note, muted}, {cut}, {high}});
    song.channelSettings = {0, 0x88};
    const Converted c = Convert(song);
    EXPECT_EQ(CellAt(c, 0).note, 61);  // C-4 is our AmigaMode note 61 (8363 Hz at tuning 8363)
    EXPECT_EQ(CellAt(c, 0).instrument, 1);
    EXPECT_EQ(CellAt(c, 0).effect1, CellVolumeFlag);
    EXPECT_EQ(CellAt(c, 0).volume, 128);
    EXPECT_EQ(CellAt(c, 1).note, NoteOff);
    EXPECT_EQ(CellAt(c, 2).note, 120 + 12);
    EXPECT_EQ(CellAt(c, 2).volume, 255);  // 70 is taken as 64
    EXPECT_EQ(CellAt(c, 0, 1).note, 0);
    EXPECT_EQ(CellAt(c, 0, 1).instrument, 0);
    EXPECT_EQ(CellAt(c, 0, 1).effect2, static_cast<uint8_t>(E::SetSpeed));
    EXPECT_EQ(c.report.count("note on a disabled channel (left out)"), 1u) << c.report.text();
}

// 8- and 16-bit, signed and unsigned, mono and stereo (mixed into one) samples; the loop, the C4
// speed as the tuning, and AdLib instruments left out with their notes counted.
TEST(S3mInstruments, SampleFormatsLoopsAndAdlib) {
    S3mSamplePlan eight;
    eight.frames = {0, 100, -100, 127, -128};
    eight.loopStart = 1;
    eight.loopEnd = 9;  // past the end: held at it
    eight.c4Speed = 22050;
    eight.volume = 80;
    S3mSamplePlan wide;
    wide.sixteenBit = true;
    wide.stereo = true;
    wide.frames = {1000, -1000, 30000, 3000, 1000, -32768};
    S3mSamplePlan adlib;
    adlib.type = 2;
    S3mCell a, b;
    a.note = b.note = S3mNote(4, 0);
    a.instrument = 3;
    b.instrument = 3;
    b.channel = 1;
    for (uint16_t format : {1, 2}) {
        S3mSong song = OneChannel({{a, b}, {}, {a}});
        song.sampleFormat = format;
        song.instruments = {eight, wide, adlib};
        const Converted c = Convert(song);
        ASSERT_EQ(c.module.samples.size(), 3u);
        const ModuleSample& s8 = c.module.samples[0];
        EXPECT_EQ(s8.bits, 8);
        EXPECT_EQ(s8.data, (std::vector<uint8_t>{0, 100, 156, 127, 128, 100}));
        EXPECT_TRUE(s8.loop);
        EXPECT_EQ(s8.loopStart, 1u);
        EXPECT_EQ(s8.loopEnd, 5u);
        EXPECT_EQ(s8.tuning, 22050u);
        EXPECT_EQ(s8.defaultVolume, 255);
        const ModuleSample& s16 = c.module.samples[1];
        EXPECT_EQ(s16.bits, 16);
        ASSERT_EQ(s16.data.size(), 6u);
        const auto frame = [&s16](size_t i) {
            return static_cast<int16_t>(s16.data[2 * i] | s16.data[2 * i + 1] << 8);
        };
        EXPECT_EQ(frame(0), 2000);  // (1000 + 3000) / 2
        EXPECT_EQ(frame(1), 0);
        EXPECT_EQ(frame(2), -1384);
        EXPECT_FALSE(s16.loop);
        EXPECT_EQ(c.module.samples[2].bits, 0);  // AdLib: an empty sample
        EXPECT_EQ(c.report.count("stereo sample (its two channels mixed into one)"), 1u);
        EXPECT_NE(c.report.text().find("AdLib instrument (left out: its notes play nothing): 1 "
                                       "time (instrument 3); 3 of 3 notes played"),
                  std::string::npos)
            << c.report.text();
    }
}

// ScreamTracker's songs play from its period table in AmigaMode, at the C4 speed; songs saved by
// another tracker (Impulse Tracker: 0x3xxx) at exact frequencies in LinearMode, the C4 speed then
// in whole semitones and a finetune rounded to 1/64 semitone.
TEST(S3mPitch, TablePeriodsOrExactFrequenciesByTracker) {
    S3mCell c;
    c.note = S3mNote(4, 0);
    c.instrument = 1;
    S3mSong song = OneChannel({{c}});
    song.instruments = {Looped(9200)};
    song.flags = 0x10;
    Converted amiga = Convert(song);
    EXPECT_EQ(amiga.module.songFlags & (LinearMode | AmigaLimits), AmigaLimits);
    EXPECT_EQ(amiga.module.samples[0].tuning, 9200u);
    EXPECT_EQ(CellAt(amiga, 0).note, 61);

    song.tracker = 0x3210;
    const Converted linear = Convert(song);
    EXPECT_EQ(linear.module.songFlags & (LinearMode | AmigaLimits), LinearMode);
    EXPECT_EQ(CellAt(linear, 0).note, 49);
    // 9200 Hz is 1.650 semitones above 8363: 2 semitones less 22/64.
    EXPECT_EQ(linear.module.samples[0].relativeNote, 2);
    EXPECT_EQ(linear.module.samples[0].tuning, 128u - 44u);

    song.patterns[0].push_back({Effect('S', 0x21)});
    const Converted finetune = Convert(song);
    EXPECT_EQ(CellAt(finetune, 1).effect2, 0);
    EXPECT_EQ(finetune.report.count("S2x set finetune in a song played in LinearMode (left out)"),
              1u);
}

TEST(S3mFiles, MalformedFilesNameTheOffsetAndTheReason) {
    const std::vector<uint8_t> good = WriteS3m(OneChannel({{Effect('D', 1)}}));
    struct Case {
        size_t offset;
        uint8_t value;
        const char* message;
    };
    const Case cases[] = {
        {0x1D, 17, "not a ScreamTracker 3 module (file type) at offset 0x1d"},
        {0x24, 254, "254 patterns (at most 253) at offset 0x24"},
        {0x60, 3, "order 0 names pattern 3 of 1 at offset 0x60"},
        {0x60, 255, "the order list plays no pattern at offset 0x60"},
        {0x62, 0xFF, "instrument 1 lies at offset 0xff0, past the end of the file (0x150)"},
        {0x70 + 0x1E, 1, "instrument 1 is packed (ADPCM), which is not read at offset 0x8e"},
        {0x70 + 0x10, 0xFF, "file truncated: data of instrument 1 needs 255 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        const ConversionResult r = ConvertTrackerFile(bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.image.empty());
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
    // Cut anywhere, the file is refused; cut in the packed rows, the pattern is named.
    for (size_t size = 0; size < good.size(); ++size) {
        const ConversionResult r = ConvertTrackerFile(
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)));
        EXPECT_FALSE(r.ok) << size;
        EXPECT_FALSE(r.error.empty()) << size;
    }
    S3mSong patternOnly = OneChannel({{Effect('D', 1)}});
    patternOnly.instruments.clear();
    const std::vector<uint8_t> bytes = WriteS3m(patternOnly);
    const ConversionResult cut =
        ConvertTrackerFile(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_NE(cut.error.find("file truncated: pattern 0 needs 1 bytes at offset 0x" +
                             ToHex(bytes.size() - 1)),
              std::string::npos)
        << cut.error;
}

TEST(S3mFiles, TheCommandNamesTheFileAndWritesNothing) {
    const std::string dir = ::testing::TempDir(), in = dir + "cut.s3m", out = dir + "cut.vxm";
    std::vector<uint8_t> bytes = WriteS3m(OneChannel({{}}));
    bytes[0x60] = 7;
    FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::remove(out.c_str());
    const ToolRun run = RunTool(RunConvert, {in, "-o", out});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("cut.s3m: order 0 names pattern 7 of 1 at offset 0x60"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::fopen(out.c_str(), "rb"), nullptr);
}

}  // namespace
