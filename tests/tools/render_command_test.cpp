/*
 * Exercises the vxrender entry point RunRender through RunTool, against a tiny module that SetUp
 * builds with BuildModuleImage and writes to a temporary file. The tests check the WAV header byte
 * by byte and the frame count chosen by --frames, by --seconds or by neither. They also check the
 * exit code and message for a rejected or missing module, for an output that cannot be created and
 * for a dozen malformed command lines. Each test derives its module and output paths from its own
 * name, and TearDown deletes both, so no test sees another test's files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/module_writer.h"
#include "tools/vxrender/render_command.h"

namespace {

// A file that cannot be opened reads as an empty vector, which the failure tests use to show that
// no output was written.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

// Copies four bytes in host order, so it yields the little-endian WAV field as written only on a
// little-endian host; the caller must keep at + 4 within the vector.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    uint16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

class RenderCommand : public ::testing::Test {
protected:
    // The module has one channel and one two-row pattern whose first cell plays note 49 (C-4) on
    // instrument 1. The sample is 100 bytes of 64 that loop over their whole length, so every
    // rendered frame carries sound.
    void SetUp() override {
        std::string base = ::testing::TempDir() + "vxrender_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        modulePath = base + ".vxmu";
        outputPath = base + ".wav";
        ModuleContent content;
        content.songFlags = LinearMode;
        content.channelCount = 1;
        content.patterns = {ModulePattern::Empty(2, 1)};
        content.patterns[0].cell(0, 0, 1).instrument = 1;
        content.patterns[0].cell(0, 0, 1).note = 49;
        content.orders = {0};
        content.instruments = {InstrumentForSample(0)};
        ModuleSample sample = ModuleSample::Pcm8(std::vector<int8_t>(100, 64), 8363);
        sample.loop = true;
        sample.loopEnd = 100;
        sample.tuning = 128;
        content.samples = {sample};
        std::vector<uint8_t> image = BuildModuleImage(content);
        std::ofstream(modulePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), image.size());
    }
    void TearDown() override {
        std::remove(modulePath.c_str());
        std::remove(outputPath.c_str());
    }

    int Run(const std::vector<std::string>& args) {
        // Keeps the whole ToolRun so that Messages can show stderr when an assertion fails.
        last = RunTool(RunRender, args);
        return last.code;
    }

    std::string Messages() const { return last.err; }

    std::string modulePath, outputPath;
    ToolRun last{};
};

TEST_F(RenderCommand, WritesACanonicalWavOfExactlyTheFramesAskedFor) {
    ASSERT_EQ(Run({modulePath, "-o", outputPath, "--frames", "1000"}), ExitSuccess) << Messages();
    std::vector<uint8_t> wav = ReadAll(outputPath);
    // 44 header bytes plus 1000 frames of 4 bytes each, two 16-bit channels.
    ASSERT_EQ(wav.size(), 44u + 1000 * 4);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // 4000 data bytes.
    EXPECT_EQ(U32(wav, 4), 36u + 4000);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1);  // PCM
    EXPECT_EQ(U16(wav, 22), 2);  // stereo
    EXPECT_EQ(U32(wav, 24), 44100u);
    // The byte rate is 44100 frames a second times the 4-byte block align checked next.
    EXPECT_EQ(U32(wav, 28), 44100u * 4);
    EXPECT_EQ(U16(wav, 32), 4);
    EXPECT_EQ(U16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(U32(wav, 40), 4000u);
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 44)), 8031);  // left, frame 0: the full-volume level
    EXPECT_EQ(static_cast<int16_t>(U16(wav, 46)), 8031);  // right
}

TEST_F(RenderCommand, WithoutALengthRendersOnePass) {
    ASSERT_EQ(Run({modulePath, "-o", outputPath}), ExitSuccess) << Messages();
    // One pass is the module's two rows. 5292 frames a row is 6 ticks of 882 frames, the tick
    // length that 44100 / floor(tempo * 2 / 5) gives for tempo 125.
    EXPECT_EQ(ReadAll(outputPath).size(), 44u + 2 * 5292 * 4);
}

TEST_F(RenderCommand, SecondsAreRoundedToFrames) {
    ASSERT_EQ(Run({modulePath, "-o", outputPath, "--seconds", "0.5"}), ExitSuccess) << Messages();
    // 0.5 seconds at 44100 frames a second is 22050 frames.
    EXPECT_EQ(ReadAll(outputPath).size(), 44u + 22050 * 4);
}

TEST_F(RenderCommand, ARejectedModuleExitsWithOneAndTheReason) {
    std::vector<uint8_t> image = ReadAll(modulePath);
    // Overwriting byte 4 with 2 makes the loader refuse the image, and the test then expects that
    // no output file exists at all.
    image[4] = 2;  // format version
    std::ofstream(modulePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), image.size());
    EXPECT_EQ(Run({modulePath, "-o", outputPath, "--frames", "10"}), ExitFailure);
    EXPECT_NE(Messages().find("module rejected"), std::string::npos) << Messages();
    EXPECT_TRUE(ReadAll(outputPath).empty());
}

TEST_F(RenderCommand, AMissingModuleFileExitsWithOne) {
    EXPECT_EQ(Run({modulePath + ".missing", "-o", outputPath}), ExitFailure);
    EXPECT_NE(Messages().find("cannot read"), std::string::npos);
}

// Longer than a WAV file holds (6.76 hours): accepted, so the run gets as far as opening the
// output, which here cannot be created.
TEST_F(RenderCommand, LengthsBeyondAWavFileAreAccepted) {
    // The folder does not exist, so opening the output fails only after the length has been
    // accepted.
    const std::string unwritable = ::testing::TempDir() + "missing-folder/out.wav";
    for (const char* option : {"--seconds", "--frames"}) {
        // option[2] is 's' only for "--seconds". 30000 seconds is 1,323,000,000 frames. 1073741815
        // frames make 4,294,967,260 data bytes, so the RIFF size of 36 + data reaches 2^32, one
        // past what its 32-bit field holds.
        const char* value = option[2] == 's' ? "30000" : "1073741815";
        EXPECT_EQ(Run({modulePath, "-o", unwritable, option, value}), ExitFailure) << option;
        EXPECT_NE(Messages().find("cannot open"), std::string::npos) << Messages();
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

// Reuses the fixture, so each usage case has a real module file and an output path that must stay
// uncreated.
class RenderCommandUsage : public RenderCommand, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RenderCommandUsage, ExitsWithTwoAndTheUsageLine) {
    std::vector<std::string> args = GetParam().args;
    // The paths exist only after SetUp, so the cases carry the placeholders MODULE and OUT, which
    // are filled in here.
    for (std::string& arg : args) {
        if (arg == "MODULE") arg = modulePath;
        if (arg == "OUT") arg = outputPath;
    }
    EXPECT_EQ(Run(args), ExitUsage);
    EXPECT_NE(Messages().find("usage: vxrender"), std::string::npos);
    // A usage error must stop before the output file is created.
    EXPECT_TRUE(ReadAll(outputPath).empty());
}

// TooManyFrames asks for 1099511627777 frames, one past 2^40, while the 1073741815 frames in the
// test above pass the parser. The lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, RenderCommandUsage,
    ::testing::Values(
        UsageCase{"NoOutput", {"MODULE"}},
        UsageCase{"UnknownOption", {"MODULE", "-o", "OUT", "--loud"}},
        UsageCase{"MissingValue", {"MODULE", "-o", "OUT", "--frames"}},
        UsageCase{"FramesAndSeconds", {"MODULE", "-o", "OUT", "--frames", "1", "--seconds", "1"}},
        UsageCase{"NegativeFrames", {"MODULE", "-o", "OUT", "--frames", "-5"}},
        UsageCase{"FramesNotANumber", {"MODULE", "-o", "OUT", "--frames", "12x"}},
        UsageCase{"ZeroVoices", {"MODULE", "-o", "OUT", "--voices", "0"}},
        UsageCase{"InterpolationThree", {"MODULE", "-o", "OUT", "--interpolation", "3"}},
        UsageCase{"TwoModules", {"MODULE", "MODULE", "-o", "OUT"}},
        UsageCase{"BadSeconds", {"MODULE", "-o", "OUT", "--seconds", "abc"}},
        UsageCase{"TooManyFrames", {"MODULE", "-o", "OUT", "--frames", "1099511627777"}},
        UsageCase{"UnknownFormat", {"MODULE", "-o", "OUT", "--format", "opus"}}),
    [](const ::testing::TestParamInfo<UsageCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

}  // namespace
