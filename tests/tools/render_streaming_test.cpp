// vxrender writes its WAV file request by request as it renders; the file must hold exactly the
// bytes that rendering the whole song in memory and writing it at once gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/embedded_song.h"
#include "tests/support/reference_modules.h"
#include "tests/support/tool_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/offline_render.h"
#include "tools/common/wav_writer.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/vxrender/render_command.h"

namespace {

// The WAV file of a render kept in memory.
std::vector<uint8_t> InMemoryWav(const std::vector<uint8_t>& image, RenderLength length) {
    RenderedAudio audio;
    std::string error;
    EXPECT_TRUE(RenderModule(image, {}, length, audio, error)) << error;
    return WavBytes16(Interleave(audio.left, audio.right), AudioChainChannels, AudioChainRate);
}

// The file vxrender writes with args (the module first, if any) and -o.
std::vector<uint8_t> StreamedWav(std::vector<std::string> args) {
    const std::string output = ::testing::TempDir() + "vxrender_streamed.wav";
    args.insert(args.end(), {"-o", output});
    const ToolRun run = RunTool(RunRender, args);
    EXPECT_EQ(run.code, ExitSuccess) << run.err;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(output, bytes));
    std::remove(output.c_str());
    return bytes;
}

// One whole pass of the program's song: the frames ending at the tick where it wraps.
TEST(RenderStreaming, OnePassOfTheEmbeddedSongIsTheInMemoryRender) {
    const std::vector<uint8_t> image(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);
    const std::vector<uint8_t> expected =
        InMemoryWav(image, RenderLength{true, uint64_t{AudioChainRate} * 600});
    ASSERT_GT(expected.size(), WavHeaderSize + uint64_t{AudioChainRate} * 4 * 180);
    EXPECT_TRUE(StreamedWav({}) == expected);
}

// Converted tracker songs use the other sample formats and their own flow commands; a length
// that is no multiple of a request checks the last, partial one.
TEST(RenderStreaming, ReferenceSongsAreTheInMemoryRender) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference songs are read on the native build only";
#else
    const std::string dir = ReferenceModuleDir();
    if (dir.empty()) GTEST_SKIP() << "reference modules not found (set VX_REF_MODULES)";
    const std::vector<std::string> names = ReferenceModuleFiles(dir);
    ASSERT_FALSE(names.empty()) << "no modules in " << dir;
    const uint64_t frames = uint64_t{AudioChainRate} * 20 + 1234;
    const std::string module = ::testing::TempDir() + "vxrender_streamed.vxm";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> source;
        ASSERT_TRUE(ReadFileBytes(dir + "/" + name, source));
        const ConversionResult converted = ConvertTrackerFile(source);
        ASSERT_TRUE(converted.ok) << converted.error;
        std::string error;
        ASSERT_TRUE(WriteFileBytes(module, converted.image, error)) << error;
        const std::vector<uint8_t> expected =
            InMemoryWav(converted.image, RenderLength{false, frames});
        ASSERT_EQ(expected.size(), WavHeaderSize + frames * 4);
        EXPECT_TRUE(StreamedWav({module, "--frames", std::to_string(frames)}) == expected);
    }
    std::remove(module.c_str());
#endif
}

}  // namespace
