/*
 * Runs the vxsong entry point RunSong on a small song source written for each test. A good compile
 * must write exactly what CompileSongText returns and report the byte count on stdout. Usage
 * errors must exit 2 and create no output. A malformed source must exit 1 with a message prefixed
 * by the file and leave an existing output untouched. An unreadable source or an unwritable output
 * must also exit 1. SetUp removes any leftover output, so the existence checks reflect only the
 * current run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/song/song_compile.h"
#include "tools/vxsong/song_command.h"

namespace {

// A small whole song: one channel of four rows, one instrument with a single sine tone, one track
// placed in channel 1 of one pattern, and one order entry.
const char* const Song = R"(song
  title "short"
  speed 6
  tempo 125
  channels 1
  rows 4
end

instrument 01 "beep"
  sample tone note=C-4 period=16 length=0.05
    sine
  end
end

track t
  0 C-4 01
end

pattern P
  1 t
end

order P
)";

class SongCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string base = ::testing::TempDir() + "vxsong_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        sourcePath = base + ".vxs";
        outputPath = base + ".vxm";
        WriteText(sourcePath, Song);
        std::remove(outputPath.c_str());
    }
    void TearDown() override {
        std::remove(sourcePath.c_str());
        std::remove(outputPath.c_str());
    }

    static void WriteText(const std::string& path, const std::string& text) {
        // Binary mode keeps the text byte for byte, so the compiled file can match CompileSongText
        // of the same string.
        std::ofstream(path, std::ios::binary) << text;
    }
    bool OutputExists() const { return std::ifstream(outputPath).good(); }

    std::string sourcePath, outputPath;
};

TEST_F(SongCommand, CompilesTheSourceIntoTheOutputFile) {
    const ToolRun run = RunTool(RunSong, {sourcePath, "-o", outputPath});
    ASSERT_EQ(run.code, ExitSuccess) << run.err;
    std::vector<uint8_t> written;
    ASSERT_TRUE(ReadFileBytes(outputPath, written));
    EXPECT_EQ(written, CompileSongText(Song, sourcePath));
    // stdout must be exactly the output path, a colon, and the size in bytes, followed by one
    // newline.
    EXPECT_EQ(run.out, outputPath + ": " + std::to_string(written.size()) + " bytes\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(SongCommand, UsageErrorsExitTwoWithoutOutput) {
    const std::vector<std::vector<std::string>> usages = {
        {},
        {sourcePath},                                    // no -o
        {sourcePath, "-o"},                              // -o without a file
        {sourcePath, sourcePath, "-o", outputPath},      // two sources
        {sourcePath, "-o", outputPath, "--frames", "1"}  // an option of another tool
    };
    for (const auto& args : usages) {
        const ToolRun run = RunTool(RunSong, args);
        // Streaming args.size() tells the failing case apart, since every case has a different
        // argument count.
        EXPECT_EQ(run.code, ExitUsage) << args.size();
        EXPECT_NE(run.err.find("usage: vxsong"), std::string::npos) << run.err;
        EXPECT_FALSE(OutputExists());
    }
}

TEST_F(SongCommand, AMalformedSourceExitsOneAndLeavesTheOutputAsItWas) {
    // Appending an order line that names an undefined pattern makes the source fail to compile.
    WriteText(sourcePath, std::string(Song) + "order Missing\n");
    WriteText(outputPath, "earlier");
    const ToolRun run = RunTool(RunSong, {sourcePath, "-o", outputPath});
    EXPECT_EQ(run.code, ExitFailure);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the source path.
    EXPECT_EQ(run.err.rfind(sourcePath + ":", 0), 0u) << run.err;  // file:line:column: message
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadFileBytes(outputPath, kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
}

TEST_F(SongCommand, UnreadableSourceOrUnwritableOutputExitsOne) {
    ToolRun run = RunTool(RunSong, {sourcePath + ".missing", "-o", outputPath});
    EXPECT_EQ(run.code, ExitFailure);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
    EXPECT_FALSE(OutputExists());

    // The folder does not exist, so the write fails and the message must begin with the tool's
    // name.
    run = RunTool(RunSong, {sourcePath, "-o", ::testing::TempDir() + "no such folder/song.vxm"});
    EXPECT_EQ(run.code, ExitFailure);
    EXPECT_EQ(run.err.rfind("vxsong: ", 0), 0u) << run.err;
}

}  // namespace
