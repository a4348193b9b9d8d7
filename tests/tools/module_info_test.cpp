/*
 * Tests the vxinfo command end to end. Each test builds a module image from a ModuleContent
 * description, writes it to a temporary file and runs RunInfo through RunTool, which returns the
 * exit code, standard output and standard error. The tests then check that the summary contains
 * the expected lines, and that exit code 1 is returned for a rejected or unreadable module and 2
 * for a usage error. A last test checks the wording that DescribeLoadError builds from a check, a
 * record index and an offset.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"
#include "tools/common/module_summary.h"
#include "tools/common/module_writer.h"
#include "tools/vxinfo/info_command.h"

namespace {

// Sets a value in each area the summary prints (flags, start values, pan defaults, order markers,
// sample map, envelope, sample format), so each expected line below has something to show.
ModuleContent InspectedModule() {
    ModuleContent content;
    content.songFlags = LinearMode | CentredPanningCommand;
    content.instrumentFlags = InstrumentKeepsVolume;
    content.channelCount = 2;
    content.initialSpeed = 3;
    content.initialTempo = 125;
    content.channelDefaults = {-64, 64};
    content.patterns = {ModulePattern::Empty(64, 2), ModulePattern::Empty(16, 2)};
    content.patterns[0].cells[0].note = 49;
    // The skip and end markers count as orders, which gives "orders: 5", and they are printed by
    // name rather than as numbers.
    content.orders = {0, 1, OrderSkip, 1, OrderEnd};
    Instrument instrument = InstrumentForSample(0);
    // Map indices 60 and up select sample 1. The summary prints notes counting from 1, so index 60
    // appears as note 61 in "61-120: 1".
    for (uint32_t n = 60; n < InstrumentMapNotes; ++n) instrument.sampleMap[n] = 1;
    instrument.envelopeFlags = VolumeEnvelopeOn | VolumeLoopOn;
    instrument.volumeEnvelopePoints[0] = {0, 64};
    instrument.volumeEnvelopePoints[1] = {10, 255};
    instrument.volumePointCount = 2;
    instrument.volumeLoopStart = 0;
    instrument.volumeLoopEnd = 1;
    instrument.fadeOut = 512;
    content.instruments = {instrument};
    // Four 16-bit values give the "8 bytes (4 frames)" in the expected sample line, and
    // relativeNote -12 is printed as given.
    ModuleSample looped = ModuleSample::Pcm16({0, 100, 200, 300}, 22050);
    looped.deltaCoded = true;
    looped.loop = true;
    looped.pingPong = true;
    looped.loopStart = 1;
    looped.loopEnd = 4;
    looped.relativeNote = -12;
    content.samples = {looped, ModuleSample::Empty()};
    return content;
}

// Writes the given bytes to a file under the test temp directory and deletes the file when the
// object goes out of scope.
class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        // The current test's name goes into the path, so each test writes its own file.
        path_ = ::testing::TempDir() + "vxinfo_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vxm";
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ModuleInfo, SummarisesAValidModuleAndExitsZero) {
    TempFile file(BuildModuleImage(InspectedModule()));
    // The file path is the only argument, which is the form the usage test below accepts.
    const ToolRun run = RunTool(RunInfo, {file.path()});
    EXPECT_EQ(run.code, 0);
    const std::string& text = run.out;
    const char* expected[] = {
        "song flags: 0x00000050 (CentredPanningCommand LinearMode), pitch linear",
        "instrument flags: 0x00000001 (InstrumentKeepsVolume)",
        "channels: 2, patterns: 2, orders: 5, instruments: 1, samples: 2",
        "start: global volume 255, speed 3, tempo 125",
        "channel panning: -64 64",
        "order list: 0 1 skip 1 end",
        "  0: 64 rows\n  1: 16 rows",
        "  1: samples by note 1-60: 0, 61-120: 1, fade-out 512",
        "    volume envelope on, 2 points, loop points 0-1: (0,64) (10,255)",
        "    panning envelope off, 0 points",
        "  0: 16-bit, 1 channel, 22050 Hz, signed, delta-coded, 8 bytes (4 frames), ping-pong loop "
        "1-4; "
        "volume 255, tuning 0, panning 0, relative note -12",
        "  1: empty; volume 0",
    };
    // Each expected line is found as a substring anywhere in the output, so order and extra lines
    // do not matter. The pattern entry holds a newline, so those two lines must appear next to
    // each other.
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
    EXPECT_TRUE(run.err.empty());
}

TEST(ModuleInfo, PrintsTheLoaderReasonAndExitsOne) {
    std::vector<uint8_t> bytes = BuildModuleImage(InspectedModule());
    // Offset 44 is 0x2c, the offset named in the loader message, and a value of 1 is below the
    // minimum tempo of 3.
    bytes[44] = 1;  // initialTempo
    TempFile file(bytes);
    const ToolRun run = RunTool(RunInfo, {file.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("rejected: initialTempo must be at least 3 (offset 0x2c)"),
              std::string::npos)
        << run.out;
}

TEST(ModuleInfo, UsageErrorsExitTwo) {
    // No argument, two files, and a flag the command does not accept each count as a usage error
    // with text on standard error.
    const std::vector<std::vector<std::string>> usages = {{}, {"a.vxm", "b.vxm"}, {"--help"}};
    for (const auto& args : usages) {
        const ToolRun run = RunTool(RunInfo, args);
        EXPECT_EQ(run.code, 2) << args.size();
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(ModuleInfo, UnreadableFileExitsOne) {
    // The file does not exist, so the read fails before any loader check runs, and the message
    // goes to standard error rather than standard output.
    const ToolRun run = RunTool(RunInfo, {::testing::TempDir() + "no such module.vxm"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos);
}

TEST(DescribeLoadError, NamesTheCheckTheRecordAndTheOffset) {
    // The record index is shown as "pattern 3" and the offset in lowercase hex. With BadMagic the
    // message carries only the offset, with no record.
    EXPECT_EQ(DescribeLoadError({LoadCheck::PatternRowsRange, 3, 0x1a4}),
              "a pattern must have 1 to 255 rows (pattern 3, offset 0x1a4)");
    EXPECT_EQ(DescribeLoadError({LoadCheck::BadMagic, 0, 0}),
              "the magic is not \"VXmu\" (offset 0x0)");
}

}  // namespace
