// Small XM and MOD files written here, converted, and checked cell by cell; truncated files are
// refused with a message naming what is missing; the command's exit codes and output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tests/support/byte_writer.h"
#include "tests/support/tool_run.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/convert/mod_reader.h"
#include "tools/convert/tracker_to_module.h"
#include "tools/convert/xm_reader.h"
#include "tools/vxconvert/convert_command.h"

namespace {

// Two channels, one two-row pattern played twice, one instrument with a looped 8-bit sample and
// a sustained volume envelope.
std::vector<uint8_t> SmallXm() {
    Bytes x;
    x.text("Extended Module: ", 17);
    x.text("small", 20);
    x.u8(0x1A);
    x.text("test", 20);
    x.u16(0x0104);
    // The 60 bytes written so far plus this header size of 276 put the pattern header at byte 336,
    // the offset the malformed-file test patches.
    x.u32(276);
    // Song length 2, restart 0, two channels, one pattern, one instrument, flags 1, speed 6 and
    // tempo 125. The conversion reads these back as orders {0, 0}, channelCount 2, LinearMode and
    // the initial speed and tempo.
    x.u16(2);
    x.u16(0);
    // This u16 starts at byte 68 (60 + 4 for the header size + 2 + 2), the byte the malformed-file
    // test zeroes to leave no channels.
    x.u16(2);
    x.u16(1);
    x.u16(1);
    x.u16(1);
    x.u16(6);
    x.u16(125);
    x.zeros(256);  // order table: pattern 0 twice
    const std::vector<uint8_t> cells = {49,   1,    0x30,
                                        0xA,  0x20,         // C-4, instrument 1, volume 32, A20
                                        0x80,               // empty
                                        0x81, 97,           // key off
                                        0x98, 0x0F, 0x05};  // F05
    // The header length 9 counts this u32, the u8 and the two u16s, so the row count starts 5
    // bytes into the pattern header.
    x.u32(9);
    x.u8(0);
    x.u16(2);
    x.u16(static_cast<unsigned>(cells.size()));
    // Two rows of two channels give four cells: the full C-4 cell, an empty one, a key off and
    // F05. The conversion finds them at cells 0 to 3.
    x.b.insert(x.b.end(), cells.begin(), cells.end());

    const size_t instrument = x.b.size();
    // This is the instrument header size. The padding below honours it by counting from where the
    // instrument began.
    x.u32(263);
    x.text("bell", 22);
    x.u8(0);
    x.u16(1);
    x.u32(40);
    x.zeros(96);  // every note plays sample 0
    // The volume envelope's points as (tick, value) are (0, 64), (10, 32) and (20, 0), and the
    // zeros after them fill its 48 bytes. The conversion expects 64 to come out as 255 and 32 as
    // 128.
    x.u16(0);
    x.u16(64);
    x.u16(10);
    x.u16(32);
    x.u16(20);
    x.u16(0);
    x.zeros(36);  // volume envelope
    x.zeros(48);  // panning envelope
    // Three volume points and none for panning; the conversion keeps the count of 3 and the
    // sustain on point 1.
    x.u8(3);
    x.u8(0);
    x.u8(1);
    x.u8(0);
    x.u8(2);
    x.u8(0);
    x.u8(0);
    x.u8(0);
    x.u8(3);
    x.u8(0);  // volume envelope on with sustain; panning envelope off
    x.zeros(4);
    x.u16(0x100);  // no auto-vibrato; fade-out
    // Pads the instrument header to the 263 bytes announced at its start, so the sample header
    // begins where that size says.
    x.zeros(263 - (x.b.size() - instrument));
    // In the sample header, length 4 matches the four data bytes written last. Loop start 1 plus
    // length 2 gives the loopEnd of 3, 48 comes back as defaultVolume 192, 0xF0 is the finetune
    // -16, and 2 is the relative note.
    x.u32(4);
    x.u32(1);
    x.u32(2);
    x.u8(48);
    x.u8(0xF0);
    x.u8(1);
    x.u8(128);
    x.u8(2);
    x.u8(0);
    x.text("s", 22);
    for (int d : {0, 10, -5, -8}) x.u8(static_cast<uint8_t>(d));  // 0, 10, 5, -3 delta-coded
    return x.b;
}

// Four channels, one pattern, one 4-byte sample with finetune -1; effect Cxx and E0x in row 0.
std::vector<uint8_t> SmallMod() {
    // Big-endian layout: a 20-byte title, 31 sample headers of 30 bytes each, song length, a
    // 128-entry order table, the tag, then 64 rows of four 4-byte cells and the sample data.
    Bytes m;
    m.text("small mod", 20);
    m.text("s1", 22);
    // Length 2 counts two-byte words, giving the four sample bytes written at the end.
    m.u16be(2);
    // The low nibble 0xF, read as a signed 4-bit value, is the finetune -1 named above.
    m.u8(0x0F);
    m.u8(64);
    m.u16be(0);
    m.u16be(1);
    for (int s = 1; s < 31; ++s) m.zeros(30);
    m.u8(1);
    m.u8(127);
    m.zeros(128);
    // This tag gives four channels, as ModChannelsFromTag is checked to return.
    m.text("M.K.", 4);
    Bytes pattern;
    pattern.u8(0x01);
    pattern.u8(0xAC);
    pattern.u8(0x1C);
    pattern.u8(0x20);  // period 428, sample 1, C20
    pattern.zeros(8);
    pattern.u8(0);
    pattern.u8(0);
    pattern.u8(0x0E);
    pattern.u8(0x01);  // E01 (filter)
    // Row 0 has taken 16 bytes (four channels of four), so this fills the other 63 rows. The E01
    // cell belongs to the fourth channel, which the report names as channel 4.
    pattern.zeros(64 * 16 - 16);
    m.b.insert(m.b.end(), pattern.b.begin(), pattern.b.end());
    // Signed sample values; -64 is stored as 0xC0, and the conversion keeps the bytes unchanged.
    for (int v : {0, 64, -64, 127}) m.u8(static_cast<uint8_t>(v));
    return m.b;
}

// Converted for our own pan law, which carries pans and envelopes over as they are.
ModuleContent Converted(const TrackerModule& song, ConversionReport& report) {
    ConversionOptions options;
    options.panLaw = PanLaw::Ours;
    return TrackerToModule(song, report, options);
}

TEST(XmConversion, CellsSamplesAndEnvelopesCarryOver) {
    const std::vector<uint8_t> file = SmallXm();
    ConversionReport report;
    const ModuleContent c = Converted(ReadXm(file.data(), file.size()), report);
    EXPECT_TRUE(report.empty()) << report.text();
    EXPECT_EQ(c.songFlags, LinearMode | CentredPanningCommand);
    EXPECT_EQ(c.channelCount, 2u);
    EXPECT_EQ(c.orders, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(c.initialSpeed, 6);
    EXPECT_EQ(c.initialTempo, 125);

    // The first cell's volume 32 arrives as a volume value of 128 flagged in effect1. Its A20
    // moves to the second effect column as a volume slide.
    const PatternCell& first = c.patterns.at(0).cells.at(0);
    EXPECT_EQ(first.note, 49);
    EXPECT_EQ(first.instrument, 1);
    EXPECT_EQ(first.effect1, CellVolumeFlag);
    EXPECT_EQ(first.volume, 128);
    EXPECT_EQ(first.effect2, uint8_t(EffectCommand::VolumeSlide));
    EXPECT_EQ(first.param2, 0x20);
    // Cell 1 is the empty cell, cell 2 the key off, and cell 3 the F05, which becomes SetSpeed 5.
    EXPECT_EQ(c.patterns[0].cells[1].effect2, 0);
    EXPECT_EQ(c.patterns[0].cells[2].note, NoteOff);
    EXPECT_EQ(c.patterns[0].cells[3].effect2, uint8_t(EffectCommand::SetSpeed));
    EXPECT_EQ(c.patterns[0].cells[3].param2, 5);

    ASSERT_EQ(c.samples.size(), 1u);
    const ModuleSample& s = c.samples[0];
    // Decoding the deltas gives 0, 10, 5 and -3, and -3 is stored as 0xFD.
    EXPECT_EQ(s.data, (std::vector<uint8_t>{0, 10, 5, 0xFD}));
    EXPECT_TRUE(s.loop);
    EXPECT_FALSE(s.pingPong);
    EXPECT_EQ(s.loopStart, 1u);
    // loopEnd is loop start plus length: 1 + 2 = 3.
    EXPECT_EQ(s.loopEnd, 3u);
    EXPECT_EQ(s.defaultVolume, 192);
    EXPECT_EQ(s.tuning, 112u);  // finetune -16 + 128
    EXPECT_EQ(s.relativeNote, 2);

    const Instrument& ins = c.instruments.at(0);
    // The source's panning envelope is off, yet the converted one is on. The next test shows it
    // becomes a flat pair of points that leaves each note at its sample's panning.
    EXPECT_EQ(ins.envelopeFlags,
              VolumeEnvelopeOn | VolumeSustainOn | PanningEnvelopeOn);  // see below
    EXPECT_EQ(ins.volumePointCount, 3);
    EXPECT_EQ(ins.volumeEnvelopePoints[0].value, 255);
    EXPECT_EQ(ins.volumeEnvelopePoints[1].tick, 10);
    EXPECT_EQ(ins.volumeEnvelopePoints[1].value, 128);
    EXPECT_EQ(ins.volumeSustainPoint, 1);
    EXPECT_EQ(ins.fadeOut, 0x100);
    // With the 96-entry map all zeros, note index 48 plays sample 0, and notes keep their own
    // number in the note map.
    EXPECT_EQ(ins.sampleMap[48], 0);
    EXPECT_EQ(ins.noteMap[49], 49);

    // The same bytes go through the full path, which detects the format from the file itself.
    const ConversionResult whole = ConvertTrackerFile(file);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.formatName, "XM");
}

// Envelopes the player could not hold as the source trackers do: a single point, and the flat
// panning envelope that lets every note take its sample's panning.
TEST(XmConversion, EnvelopesEndOnAHeldPairOfPoints) {
    TrackerModule song;
    song.channels = 1;
    song.orders = {0};
    song.patterns.push_back(TrackerPattern{1, std::vector<TrackerCell>(1)});
    TrackerInstrument in;
    in.samples.resize(1);
    in.samples[0].data = {1, 2};
    in.volumeEnvelope.on = true;
    in.volumeEnvelope.points = {{3, 32}};
    in.panningEnvelope.sustainOn = true;  // switched off, but with stale points and flags
    in.panningEnvelope.points = {{0, 64}, {10, 0}, {20, 64}};
    song.instruments.push_back(in);
    ConversionReport report;
    const Instrument ins = Converted(song, report).instruments.at(0);

    // A lone point at tick 3 becomes a pair at ticks 3 and 4 with the same value, so the envelope
    // ends on a held segment; its value 32 arrives as 128.
    EXPECT_EQ(ins.volumePointCount, 2);
    EXPECT_EQ(ins.volumeEnvelopePoints[0].tick, 3);
    EXPECT_EQ(ins.volumeEnvelopePoints[1].tick, 4);
    EXPECT_EQ(ins.volumeEnvelopePoints[1].value, ins.volumeEnvelopePoints[0].value);
    EXPECT_EQ(ins.volumeEnvelopePoints[0].value, 128);

    // The stale sustain flag of the switched-off panning envelope is dropped, while the envelope
    // itself is switched on with two points.
    EXPECT_EQ(ins.envelopeFlags, VolumeEnvelopeOn | PanningEnvelopeOn);
    EXPECT_EQ(ins.panningPointCount, 2);
    for (const EnvelopePoint& p : ins.panningEnvelopePoints)
        EXPECT_EQ(p.value, 0);  // no stale point swings the sound
}

TEST(SampleConversion, AForwardLoopEndingWithTheDataGetsItsStartFrameAfterIt) {
    struct Case {
        const char* what;
        TrackerLoop loop;
        uint32_t loopStart, loopLength;
        std::vector<int8_t> expected;  // the converted frames
    };
    // The data is four frames long, so only the forward loop with 1 + 3 = 4 reaches its end. There
    // the loop-start frame, 20, is appended; a loop ending at 3, a ping-pong loop and no loop keep
    // the data as it is.
    const Case cases[] = {
        {"forward loop to the end", TrackerLoop::Forward, 1, 3, {10, 20, 30, 40, 20}},
        {"forward loop before the end", TrackerLoop::Forward, 1, 2, {10, 20, 30, 40}},
        {"ping-pong loop to the end", TrackerLoop::PingPong, 1, 3, {10, 20, 30, 40}},
        {"no loop", TrackerLoop::None, 0, 0, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerModule song;
        song.channels = 1;
        song.orders = {0};
        song.patterns.push_back(TrackerPattern{1, std::vector<TrackerCell>(1)});
        TrackerInstrument in;
        in.samples.resize(1);
        in.samples[0].data = {10, 20, 30, 40};
        in.samples[0].loop = c.loop;
        in.samples[0].loopStart = c.loopStart;
        in.samples[0].loopLength = c.loopLength;
        song.instruments.push_back(in);
        ConversionReport report;
        const ModuleSample sample = TrackerToModule(song, report).samples.at(0);
        EXPECT_EQ(std::vector<int8_t>(sample.data.begin(), sample.data.end()), c.expected);
        // The appended frame leaves loopEnd at start plus length, so the extra frame lies past the
        // loop.
        EXPECT_EQ(sample.loopEnd, c.loopStart + c.loopLength);
    }
}

TEST(ModConversion, PeriodsPanningAndFinetuneCarryOver) {
    const std::vector<uint8_t> file = SmallMod();
    ConversionReport report;
    const ModuleContent c = Converted(ReadMod(file.data(), file.size()), report);
    EXPECT_EQ(c.songFlags, AmigaLimits | CentredPanningCommand);  // AmigaMode
    // The four channels sit left, right, right, left, at a pan of 85 either side.
    EXPECT_EQ(c.channelDefaults, (std::vector<int8_t>{-85, 85, 85, -85}));
    const PatternCell& cell = c.patterns.at(0).cells.at(0);
    EXPECT_EQ(cell.note, 61);  // period 428 plays at the reference rate, AmigaMode's note 61
    EXPECT_EQ(cell.instrument, 1);
    // C20 becomes a set-volume command, its volume 0x20 = 32 scaled to 128 like the XM volume
    // column's.
    EXPECT_EQ(cell.effect2, uint8_t(EffectCommand::SetVolumeCommand));
    EXPECT_EQ(cell.param2, 128);
    EXPECT_EQ(c.samples.at(0).tuning, 8229u);  // finetune -1: 3546895 / 431 Hz
    EXPECT_EQ(c.samples[0].data, (std::vector<uint8_t>{0, 64, 0xC0, 127}));
    // E01 is not carried over and is counted once in the report.
    EXPECT_EQ(report.count("E0x Amiga filter"), 1u);
    EXPECT_TRUE(ConvertTrackerFile(file).ok);
}

TEST(ModConversion, PeriodsMapToNearestNote) {
    // Halving the period raises the note by an octave: 856, 428 and 214 give 37, 49 and 61. 430
    // lies nearest 428 and still gives 49, and period 0 gives note 0.
    const std::pair<uint32_t, uint8_t> cases[] = {{856, 37}, {428, 49}, {214, 61},
                                                  {113, 72}, {430, 49}, {0, 0}};
    for (const auto& [period, note] : cases) EXPECT_EQ(ModNoteFromPeriod(period), note) << period;
    const char* tags[] = {"M.K.", "M!K!", "FLT4", "6CHN", "8CHN", "12CH", "CD81", "????"};
    const uint32_t channels[] = {4, 4, 4, 6, 8, 12, 8, 0};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ModChannelsFromTag(tags[i]), channels[i]) << tags[i];
}

TEST(TruncatedFiles, AreRefusedWithWhatIsMissing) {
    for (const std::vector<uint8_t>& file : {SmallXm(), SmallMod()}) {
        // Every proper prefix, from the empty file to one byte short, must be refused with a
        // message and no image.
        for (size_t size = 0; size < file.size(); ++size) {
            const ConversionResult r = ConvertTrackerFile(
                std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(size)));
            ASSERT_FALSE(r.ok) << size;
            EXPECT_FALSE(r.error.empty()) << size;
            EXPECT_TRUE(r.image.empty());
        }
    }
    const std::vector<uint8_t> xm = SmallXm();
    // Dropping the last byte cuts into the sample data, so the message names instrument 1 and says
    // truncated.
    const ConversionResult r = ConvertTrackerFile(std::vector<uint8_t>(xm.begin(), xm.end() - 1));
    EXPECT_NE(r.error.find("sample data of instrument 1"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("truncated"), std::string::npos) << r.error;
}

TEST(MalformedFiles, NameTheFault) {
    std::vector<uint8_t> xm = SmallXm();
    // Byte 68 is the low byte of the channel count: 60 bytes of text and marker and 4 of header
    // size, then song length and restart at 64 and 66.
    xm[68] = 0;  // no channels
    EXPECT_NE(ConvertTrackerFile(xm).error.find("channel count 0"), std::string::npos);
    xm = SmallXm();
    // The pattern header begins at 336 (60 + 276), and its row count follows the 4-byte length and
    // the 1-byte field, at offsets 5 and 6.
    xm[336 + 5] = 0;  // a pattern of 0 rows
    xm[336 + 6] = 0;
    EXPECT_NE(ConvertTrackerFile(xm).error.find("has 0 rows"), std::string::npos)
        << ConvertTrackerFile(xm).error;
    EXPECT_NE(ConvertTrackerFile(std::vector<uint8_t>(2000, 0)).error.find("not a tracker module"),
              std::string::npos);
}

class ConvertCommand : public ::testing::Test {
protected:
    std::string dir = ::testing::TempDir();
    std::string out = dir + "vxconvert_out.vxm";
    std::string messages;

    // Standard output goes to printed only when asked, standard error always replaces messages,
    // and the exit code is returned.
    int run(const std::vector<std::string>& args, std::string* printed = nullptr) {
        const ToolRun result = RunTool(RunConvert, args);
        if (printed) *printed = result.out;
        messages = result.err;
        return result.code;
    }
    // Writes the bytes under the temporary directory and returns the path. The stream is closed at
    // the end of the statement, before the command reads the file.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }
    bool exists(const std::string& path) { return std::ifstream(path).good(); }
    // Removes any output from an earlier test so the exists check sees only this test's run.
    void SetUp() override { std::remove(out.c_str()); }
};

// Exit code 2 for no arguments, a missing -o, two inputs and an unknown flag.
TEST_F(ConvertCommand, UsageErrorsExitTwo) {
    EXPECT_EQ(run({}), 2);
    EXPECT_NE(messages.find("usage: vxconvert"), std::string::npos);
    EXPECT_EQ(run({"a.xm"}), 2);
    EXPECT_EQ(run({"a.xm", "b.xm", "-o", out}), 2);
    EXPECT_EQ(run({"a.xm", "-o", out, "--loud"}), 2);
    // Separation must be a plain whole number from 0 to 100, so 101, -1, "50%" and empty are
    // refused.
    for (const char* separation : {"101", "-1", "50%", ""}) {
        EXPECT_EQ(run({"a.xm", "-o", out, "--stereo-separation", separation}), 2) << separation;
        EXPECT_NE(messages.find("--stereo-separation takes a percentage from 0 to 100"),
                  std::string::npos)
            << messages;
    }
    // Pan law names are matched exactly, so "Linear" is refused along with "both" and empty.
    for (const char* law : {"Linear", "both", ""}) {
        EXPECT_EQ(run({"a.xm", "-o", out, "--pan-law", law}), 2) << law;
        EXPECT_NE(messages.find("--pan-law takes ours or linear"), std::string::npos) << messages;
    }
}

TEST_F(ConvertCommand, BadInputExitsOneWithoutOutput) {
    EXPECT_EQ(run({dir + "does_not_exist.xm", "-o", out}), 1);
    const std::vector<uint8_t> xm = SmallXm();
    // 300 bytes stop short of byte 336, where the pattern header would begin.
    const std::string cut = write("cut.xm", std::vector<uint8_t>(xm.begin(), xm.begin() + 300));
    EXPECT_EQ(run({cut, "-o", out}), 1);
    EXPECT_NE(messages.find("cut.xm: file truncated"), std::string::npos) << messages;
    EXPECT_FALSE(exists(out));
}

TEST_F(ConvertCommand, WritesTheModuleAndReportsOnlyWhenAsked) {
    std::string printed;
    EXPECT_EQ(run({write("small.xm", SmallXm()), "-o", out, "--report"}, &printed), 0) << messages;
    // The XM uses nothing the format cannot express, so --report prints nothing.
    EXPECT_EQ(printed, "");  // nothing the format cannot express
    const auto written = [this] {
        std::ifstream f(out,
                        std::ios::binary);  // closed again before the next run replaces the file
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f),
                                    std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> image = written();
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "VXmu");
    // Our own pan law leaves the instrument's envelopes as the song has them.
    EXPECT_EQ(run({write("small.xm", SmallXm()), "-o", out, "--pan-law", "ours"}), 0) << messages;
    // The first run had no --pan-law, so its bytes differing from these shows it used another law.
    EXPECT_NE(written(), image);

    EXPECT_EQ(run({write("small.mod", SmallMod()), "-o", out, "--report"}, &printed), 0)
        << messages;
    // The MOD's E01 is reported with its place, channels counted from 1.
    EXPECT_NE(printed.find("E0x Amiga filter: 1 time (pattern 0 row 0 channel 4)"),
              std::string::npos)
        << printed;
    // Without --report the same warning is not printed.
    EXPECT_EQ(run({write("small.mod", SmallMod()), "-o", out}, &printed), 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(run({write("small.mod", SmallMod()), "-o", out, "--stereo-separation", "100"}), 0)
        << messages;
}

}  // namespace
