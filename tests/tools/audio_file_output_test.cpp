// vxrender's outputs besides a plain WAV file: the other formats, decoded again and compared with
// the render kept in memory, RF64 where a WAV file would overflow, and pipes, which cannot seek
// back to a header. The Windows builds write WAV files only, which the other tests cover.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if VX_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "data/embedded_song.h"
#include "tests/support/tool_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/offline_render.h"
#include "tools/common/stereo_audio_sink.h"
#include "tools/common/wav_writer.h"
#include "tools/vxrender/render_command.h"

namespace {

const std::vector<uint8_t> Song(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);

// The embedded song's first frames (or one pass), rendered in memory and interleaved.
std::vector<int16_t> InMemoryRender(RenderLength length) {
    RenderedAudio audio;
    std::string error;
    EXPECT_TRUE(RenderModule(Song, {}, length, audio, error)) << error;
    return Interleave(audio.left, audio.right);
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "audio_file_output_" + name;
}

#if VX_HAVE_SNDFILE
struct Decoded {
    int majorFormat = 0;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

// The file as libsndfile decodes it; empty samples when it cannot be opened.
Decoded Decode(const std::string& path) {
    Decoded decoded;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) return decoded;
    decoded.majorFormat = info.format & SF_FORMAT_TYPEMASK;
    decoded.channels = info.channels;
    decoded.rate = info.samplerate;
    decoded.samples.resize(static_cast<size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_short(file, decoded.samples.data(), info.frames), info.frames);
    sf_close(file);
    return decoded;
}

// Lossless outputs hold the very samples the program plays.
TEST(AudioFileOutput, LosslessFormatsDecodeToTheRender) {
    const uint64_t frames = uint64_t{AudioChainRate} * 3 + 77;
    const std::vector<int16_t> expected = InMemoryRender({false, frames});
    const struct {
        const char* extension;
        int majorFormat;
    } cases[] = {{"wav", SF_FORMAT_WAV}, {"flac", SF_FORMAT_FLAC}, {"rf64", SF_FORMAT_RF64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = TempPath(std::string("song.") + c.extension);
        const ToolRun run = RunTool(RunRender, {"-o", path, "--frames", std::to_string(frames)});
        ASSERT_EQ(run.code, ExitSuccess) << run.err;
        const Decoded decoded = Decode(path);
        EXPECT_EQ(decoded.majorFormat, c.majorFormat);
        EXPECT_TRUE(decoded.samples == expected);
        std::remove(path.c_str());
    }
}

// --format wins over the extension; lossy formats are checked for their layout and length only.
TEST(AudioFileOutput, LossyFormatsHoldTheRenderedLength) {
    const uint64_t frames = AudioChainRate;
    const struct {
        const char* format;
        int majorFormat;
    } cases[] = {{"ogg", SF_FORMAT_OGG}, {"mp3", SF_FORMAT_MPEG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = TempPath("song.wav");
        const ToolRun run = RunTool(
            RunRender, {"-o", path, "--format", c.format, "--frames", std::to_string(frames)});
        ASSERT_EQ(run.code, ExitSuccess) << run.err;
        const Decoded decoded = Decode(path);
        EXPECT_EQ(decoded.majorFormat, c.majorFormat);
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.rate, 44100);
        // Encoders may pad the last block.
        EXPECT_GE(decoded.samples.size(), frames * 2);
        EXPECT_LT(decoded.samples.size(), (frames + 4096) * 2);
        std::remove(path.c_str());
    }
}

// The container is chosen from the announced length: a WAV file that could not hold it is
// written as RF64 from the start.
TEST(AudioFileOutput, AWavThatWouldOverflowIsWrittenAsRf64) {
    const uint64_t wavFrames = MaxWavDataBytes / 4;
    const std::vector<int16_t> left = {1, -2, 3}, right = {-4, 5, 32767};
    const struct {
        uint64_t announced;
        const char* magic;
    } cases[] = {{wavFrames, "RIFF"}, {wavFrames + 1, "RF64"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magic);
        const std::string path = TempPath("long.wav");
        std::string error;
        auto sink = OpenStereoAudioSink(
            {path, AudioFileFormat::Wav, AudioChainRate, c.announced, true}, error);
        ASSERT_NE(sink, nullptr) << error;
        sink->write(left.data(), right.data(), 3);
        ASSERT_TRUE(sink->finish(error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.magic);
        EXPECT_EQ(Decode(path).samples, Interleave(left, right));
        std::remove(path.c_str());
    }
}
#endif

// What a reader at the other end of a FIFO receives while vxrender writes into it.
std::vector<uint8_t> ThroughFifo(const std::vector<std::string>& lengthArgs) {
    const std::string path = TempPath("fifo");
    std::remove(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::vector<uint8_t> received;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        uint8_t buffer[65536];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.insert(received.end(), buffer, buffer + n);
        if (fd >= 0) ::close(fd);
    });
    std::vector<std::string> args = {"-o", path};
    args.insert(args.end(), lengthArgs.begin(), lengthArgs.end());
    const ToolRun run = RunTool(RunRender, args);
    reader.join();
    EXPECT_EQ(run.code, ExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    std::remove(path.c_str());
    return received;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A known length gets the exact header; one pass, whose length is known only at its end, the
// sizes of a stream of unknown length. Either way every frame arrives.
TEST(AudioFileOutput, AFifoGetsTheWholeRenderAfterAHeaderWrittenFirst) {
    const std::vector<uint8_t> exact =
        WavBytes16(InMemoryRender({false, 30000}), 2, AudioChainRate);
    EXPECT_TRUE(ThroughFifo({"--frames", "30000"}) == exact);

    const std::vector<uint8_t> pass =
        WavBytes16(InMemoryRender({true, uint64_t{AudioChainRate} * 600}), 2, AudioChainRate);
    const std::vector<uint8_t> streamed = ThroughFifo({});
    ASSERT_EQ(streamed.size(), pass.size());
    EXPECT_EQ(U32(streamed, 4), 0xFFFFFFFFu);
    EXPECT_EQ(U32(streamed, 40), 0xFFFFFFFFu);
    EXPECT_TRUE(std::equal(streamed.begin() + 8, streamed.begin() + 40, pass.begin() + 8));
    EXPECT_TRUE(
        std::equal(streamed.begin() + WavHeaderSize, streamed.end(), pass.begin() + WavHeaderSize));
}

}  // namespace

#endif
