/*
 * Checks the song API against the offline renderer. Rendered samples must match it exactly
 * whatever the request size. The float mix must agree with the 16-bit output, and songs open
 * together must not disturb one another. Further cases follow position reporting, seeking with
 * vx_song_set_order, stopping after a set number of passes, load errors and tracker files
 * converted on load. Most cases use a small three-order song whose patterns differ in pitch,
 * others the embedded song. SongHandle holds a loaded song with its error text, and Render feeds
 * the API in fixed request sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "api/glassgarden.h"
#include "data/embedded_song.h"
#include "player/module_format.h"
#include "tests/support/reference_modules.h"
#include "tools/common/file_bytes.h"
#include "tools/common/module_writer.h"
#include "tools/common/offline_render.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/convert/source_formats.h"

namespace {

// Tempo 125 ticks at 50 Hz: 882 frames a tick, six ticks a row.
constexpr uint64_t TickFrames = 882;
constexpr uint64_t RowFrames = 6 * TickFrames;
constexpr uint32_t Rows = 4;
// Four rows of 6 * 882 = 5292 frames make a pattern of 21168 frames.
constexpr uint64_t PatternFrames = Rows * RowFrames;

// Three orders of a one-channel song of four rows each; every row starts a note, each pattern
// on its own pitch, so that where the song is shows in its audio.
std::vector<uint8_t> ThreeOrderSong() {
    ModuleContent content;
    content.songFlags = LinearMode;
    content.channelCount = 1;
    for (uint8_t p = 0; p < 3; ++p) {
        ModulePattern pattern = ModulePattern::Empty(Rows, 1);
        for (uint32_t row = 0; row < Rows; ++row) {
            PatternCell& cell = pattern.cell(row, 0, 1);
            cell.instrument = 1;
            // Patterns 0, 1 and 2 play notes 49..52, 54..57 and 59..62, so no two patterns share a
            // note.
            cell.note = static_cast<uint8_t>(49 + 5 * p + row);
        }
        content.patterns.push_back(pattern);
    }
    content.orders = {0, 1, 2};
    content.instruments = {InstrumentForSample(0)};
    std::vector<int8_t> saw(64);
    // A 64-step saw from -128 up to 124 in steps of 4.
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<int8_t>(i * 4 - 128);
    ModuleSample sample = ModuleSample::Pcm8(saw, 8363);
    // Looping over the whole sample keeps each note sounding through its row.
    sample.loop = true;
    sample.loopEnd = static_cast<uint32_t>(saw.size());
    content.samples = {sample};
    return BuildModuleImage(content);
}

std::vector<uint8_t> EmbeddedSong() {
    return std::vector<uint8_t>(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);
}

struct SongHandle {
    explicit SongHandle(const std::vector<uint8_t>& bytes) {
        // On failure song is null and error holds the reason.
        song = vx_song_load(bytes.data(), bytes.size(), error, sizeof error);
    }
    ~SongHandle() { vx_song_free(song); }
    vx_song* song;
    char error[256] = {};
};

// The offline renderer's samples of image, interleaved as the API gives them.
std::vector<int16_t> Reference(const std::vector<uint8_t>& image, uint64_t frames) {
    RenderedAudio audio;
    std::string error;
    EXPECT_TRUE(RenderModule(image, {}, {false, frames}, audio, error)) << error;
    std::vector<int16_t> interleaved;
    // The renderer gives separate left and right channels, and the API lays them out left, right
    // per frame, so they are interleaved here.
    for (size_t i = 0; i < audio.left.size(); ++i) {
        interleaved.push_back(audio.left[i]);
        interleaved.push_back(audio.right[i]);
    }
    return interleaved;
}

std::vector<int16_t> Render(vx_song* song, size_t frames, size_t request) {
    std::vector<int16_t> out(frames * 2);
    for (size_t done = 0; done < frames;) {
        // The last request is cut to what remains: 10 frames with request 4 go as 4, 4 and 2.
        size_t n = frames - done < request ? frames - done : request;
        // Each call must report every frame it was asked for.
        EXPECT_EQ(vx_song_render(song, out.data() + done * 2, n), n);
        done += n;
    }
    return out;
}

TEST(SongApi, RendersTheOfflineRenderersSamplesWhateverTheRequestSize) {
    const uint64_t frames = 3 * VX_RATE;
    for (const std::vector<uint8_t>& image : {ThreeOrderSong(), EmbeddedSong()}) {
        const std::vector<int16_t> expected = Reference(image, frames);
        // Request sizes below, at and just past 4096, and one of 2^20, so chunk boundaries fall in
        // different places.
        for (size_t request : {size_t{1} << 20, size_t{4096}, size_t{1000}, size_t{4097}}) {
            SongHandle handle(image);
            ASSERT_NE(handle.song, nullptr) << handle.error;
            EXPECT_EQ(vx_song_format(handle.song), std::string("VXmu"));
            EXPECT_TRUE(Render(handle.song, frames, request) == expected) << "request " << request;
        }
    }
}

TEST(SongApi, TheFloatMixIsWhatTheSixteenBitSamplesWereConvertedFrom) {
    const size_t frames = 2 * VX_RATE;
    SongHandle ints(EmbeddedSong()), floats(EmbeddedSong());
    const std::vector<int16_t> samples = Render(ints.song, frames, 4096);
    std::vector<float> mix(frames * 2);
    for (size_t done = 0; done < frames; done += 3000) {
        size_t n = frames - done < 3000 ? frames - done : 3000;
        EXPECT_EQ(vx_song_render_float(floats.song, mix.data() + done * 2, n), n);
    }
    size_t loud = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        // Scaling by 32768 and clipping to the int16 range must land within one of the 16-bit
        // sample, leaving room for rounding in the conversion.
        const float scaled = mix[i] * 32768;
        const float clipped = scaled > 32767 ? 32767 : scaled < -32768 ? -32768 : scaled;
        ASSERT_LE(std::fabs(clipped - samples[i]), 1.0f) << "sample " << i;
        loud += std::fabs(mix[i]) > 0.1f;
    }
    EXPECT_GT(loud, mix.size() / 10);  // the comparison saw music, not silence
}

TEST(SongApi, SongsOpenAtOnceRenderAsEachAlone) {
    const std::vector<uint8_t> first = ThreeOrderSong(), second = EmbeddedSong();
    SongHandle a(first), b(second), c(first);
    std::vector<int16_t> outA, outB, outC;
    const uint64_t request = 3000, requests = 15;
    for (uint64_t i = 0; i < requests; ++i) {
        // The three songs take turns request by request, so state shared between them would show
        // as a difference from their solo renders; a and c load the same bytes.
        for (auto [song, out] : {std::pair{a.song, &outA}, {b.song, &outB}, {c.song, &outC}}) {
            std::vector<int16_t> part = Render(song, request, request);
            out->insert(out->end(), part.begin(), part.end());
        }
    }
    const std::vector<int16_t> expectedA = Reference(first, request * requests);
    EXPECT_TRUE(outA == expectedA);
    EXPECT_TRUE(outC == expectedA);
    EXPECT_TRUE(outB == Reference(second, request * requests));
}

TEST(SongApi, PositionFollowsTheSongClock) {
    struct Case {
        uint64_t frames;  // rendered from the start
        int order, row, tick, pass;
    };
    // The seventh case adds two patterns, three rows, five ticks and one frame, and so lands on
    // order 2, row 3, tick 5.
    const Case cases[] = {
        {0, 0, 0, 0, 0},  // before the first tick
        {1, 0, 0, 0, 0},
        {TickFrames, 0, 0, 0, 0},  // the second tick fires with the next frame
        {TickFrames + 1, 0, 0, 1, 0},
        {RowFrames + 1, 0, 1, 0, 0},
        {PatternFrames + 1, 1, 0, 0, 0},
        {2 * PatternFrames + 3 * RowFrames + 5 * TickFrames + 1, 2, 3, 5, 0},
        {3 * PatternFrames + 1, 0, 0, 0, 1},  // back at the start: the second pass
    };
    SongHandle handle(ThreeOrderSong());
    uint64_t rendered = 0;
    for (const Case& c : cases) {
        // Only the difference is rendered, so each case carries on from the previous one.
        Render(handle.song, c.frames - rendered, 4096);
        rendered = c.frames;
        vx_position at;
        vx_song_position(handle.song, &at);
        EXPECT_EQ(at.frame, c.frames);
        EXPECT_DOUBLE_EQ(at.seconds, static_cast<double>(c.frames) / VX_RATE);
        EXPECT_EQ(at.order, c.order) << c.frames;
        EXPECT_EQ(at.pattern, c.order) << c.frames;
        EXPECT_EQ(at.row, c.row) << c.frames;
        EXPECT_EQ(at.tick, c.tick) << c.frames;
        EXPECT_EQ(at.pass, c.pass) << c.frames;
        // Every row starts a note, so once a frame has been rendered the left peak is above zero.
        EXPECT_EQ(at.peak_left > 0, c.frames > 0) << c.frames;
    }
    // The length is one pass: 3 * 21168 = 63504 frames.
    EXPECT_DOUBLE_EQ(vx_song_length(handle.song), 3.0 * PatternFrames / VX_RATE);
    EXPECT_EQ(vx_song_order_count(handle.song), 3);
}

TEST(SongApi, SetOrderPlaysThatOrdersFirstRowAtTheNextTick) {
    const std::vector<uint8_t> image = ThreeOrderSong();
    // Order 2 as the song reaches it: from its first row tick on.
    const std::vector<int16_t> whole = Reference(image, 3 * PatternFrames);
    // Two patterns of interleaved stereo are 2 * PatternFrames * 2 samples.
    const std::vector<int16_t> order2(whole.begin() + 2 * PatternFrames * 2, whole.end());

    SongHandle handle(image);
    Render(handle.song, RowFrames + 100, 4096);  // within row 1's first tick
    EXPECT_EQ(vx_song_set_order(handle.song, 2), 0);
    Render(handle.song, TickFrames - 100, 4096);  // up to the next tick
    std::vector<int16_t> after = Render(handle.song, RowFrames, 4096);
    vx_position at;
    vx_song_position(handle.song, &at);
    EXPECT_EQ(at.order, 2);
    EXPECT_EQ(at.row, 0);
    // RowFrames from the tick boundary covers six ticks, the first being the seek, so tick 5 of
    // row 0 is under way.
    EXPECT_EQ(at.tick, 5);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), order2.begin()));

    // Going back to order 0 is a seek, not the song's return to its start.
    EXPECT_EQ(vx_song_set_order(handle.song, 0), 0);
    Render(handle.song, RowFrames, 4096);
    vx_song_position(handle.song, &at);
    EXPECT_EQ(at.order, 0);
    // The pass count stays 0 because a seek is not counted as a return.
    EXPECT_EQ(at.pass, 0);

    // Orders outside 0..2 are refused with -1.
    EXPECT_EQ(vx_song_set_order(handle.song, 3), -1);
    EXPECT_EQ(vx_song_set_order(handle.song, -1), -1);
}

TEST(SongApi, MusicEndsSampleExactAfterTheSetPasses) {
    const std::vector<uint8_t> image = ThreeOrderSong();
    const uint64_t pass = 3 * PatternFrames;
    struct Case {
        int passes;
        uint64_t setAt;  // frames rendered before the count is set
        uint64_t end;    // where the music stops
    };
    const Case cases[] = {
        {1, 0, pass},
        {2, 0, 2 * pass},
        {1, pass + RowFrames, 2 * pass},  // a count already reached ends at the next return
    };
    for (const Case& c : cases) {
        // A row and 1000 frames beyond the end show what follows it.
        const uint64_t frames = c.end + RowFrames + 1000;
        const std::vector<int16_t> endless = Reference(image, frames);
        SongHandle handle(image);
        std::vector<int16_t> out = Render(handle.song, c.setAt, 4096);
        EXPECT_EQ(vx_song_set_passes(handle.song, c.passes), 0);
        const std::vector<int16_t> rest = Render(handle.song, frames - c.setAt, 4096);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.end * 2, endless.begin()))
            << "passes " << c.passes;
        // Without the end, the song sounds on.
        EXPECT_TRUE(std::any_of(endless.begin() + c.end * 2, endless.end(),
                                [](int16_t s) { return s != 0; }));
        // Everything after the end is silence.
        EXPECT_TRUE(
            std::all_of(out.begin() + c.end * 2, out.end(), [](int16_t s) { return s == 0; }))
            << "passes " << c.passes;
        vx_position at;
        vx_song_position(handle.song, &at);
        // The pass counter shows the passes completed, and the position is back at order 0, row 0,
        // tick 0, so the song stops right at its return.
        EXPECT_EQ(at.pass, c.end / pass);
        EXPECT_EQ(std::make_tuple(at.order, at.row, at.tick), std::make_tuple(0, 0, 0));
        EXPECT_EQ(at.peak_left, 0.0f);
    }
    SongHandle handle(image);
    // A negative pass count is refused.
    EXPECT_EQ(vx_song_set_passes(handle.song, -1), -1);
}

TEST(SongApi, RejectedBytesAreReportedWithTheReason) {
    std::vector<uint8_t> truncated = ThreeOrderSong();
    // Sixty bytes are still recognised as a module but rejected when loaded.
    truncated.resize(60);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "not a VXmu module, XM, S3M, IT or MOD song"},
        {{'h', 'e', 'l', 'l', 'o'}, "not a VXmu module, XM, S3M, IT or MOD song"},
        {truncated, "module rejected"},
    };
    for (const Case& c : cases) {
        SongHandle handle(c.bytes);
        EXPECT_EQ(handle.song, nullptr);
        // A find result of 0 requires the message to start with the reason; more text may follow.
        EXPECT_EQ(std::string(handle.error).find(c.reason), 0u) << handle.error;
    }
    // A short error buffer gets as much as fits, terminated; none at all is fine.
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(vx_song_load("hello", 5, small, sizeof small), nullptr);
    // Eight bytes hold seven characters and the terminator.
    EXPECT_EQ(std::string(small), "not a V");
    EXPECT_EQ(vx_song_load("hello", 5, nullptr, 0), nullptr);
}

TEST(SongApi, TrackerSongsAreConvertedOnLoad) {
    const std::string dir = ReferenceModuleDir();
    if (dir.empty()) GTEST_SKIP() << "no reference songs";
    for (const char* name :
         {"vodovod_walk.xm", "tecnoballz_tecnoballz.mod", "biniax2_common00.it"}) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(dir + "/" + name, bytes)) GTEST_SKIP() << "no " << name;
        const SourceFormat* format = FindSourceFormat(bytes.data(), bytes.size());
        ASSERT_NE(format, nullptr);
        std::string title = format->read(bytes.data(), bytes.size()).title;
        // Trailing spaces are stripped from the source title before it is compared with the API's
        // title.
        title.erase(title.find_last_not_of(" ") + 1);

        SongHandle handle(bytes);
        ASSERT_NE(handle.song, nullptr) << handle.error;
        EXPECT_EQ(vx_song_format(handle.song), std::string(format->name));
        EXPECT_EQ(vx_song_title(handle.song), title);
        const std::vector<uint8_t> image = ConvertTrackerFile(bytes).image;
        // One second of the loaded song must equal the offline render of the image the converter
        // makes from the same bytes.
        EXPECT_TRUE(Render(handle.song, VX_RATE, 4096) == Reference(image, VX_RATE)) << name;
    }
}

}  // namespace
