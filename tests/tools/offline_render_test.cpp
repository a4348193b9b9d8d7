/*
 * Tests offline rendering by building small songs in memory and playing them through
 * OfflineRenderer or RenderModule. It checks that rows begin on exact frames at several tempo and
 * speed pairs, and that a constant sample reaches the level the gain chain predicts. It also
 * checks that note 49 sounds at 8363 Hz and that the output stays the same whatever chunk size is
 * requested. RenderLength with its flag set stops at the end of one pass, when the song returns to
 * its start, or at a frame limit. The remaining tests cover pass detection, that limit, rejected
 * modules, the default voice count and exact output lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/converting_sound_system.h"
#include "player/effect_command.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "tools/common/module_writer.h"
#include "tools/common/offline_render.h"

namespace {

// The effect and its parameter are optional, so plain notes stay short to write.
PatternCell NoteCell(uint16_t instrument, uint8_t note, EffectCommand effect = EffectCommand(0),
                     uint8_t param = 0) {
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = static_cast<uint8_t>(effect);
    cell.param1 = param;
    return cell;
}

// A looped sample of one constant 8-bit value.
ModuleSample Constant(int8_t value, uint32_t frames = 256) {
    // The loop covers the whole sample, so the value holds for as long as a note lasts.
    ModuleSample sample = ModuleSample::Pcm8(std::vector<int8_t>(frames, value), 8363);
    sample.loop = true;
    sample.loopEnd = frames;
    sample.tuning = 128;
    return sample;
}

// One channel in LinearMode; instrument 1 plays +64, instrument 2 plays -64, and every row
// alternates between them, so the output changes sign where a row starts.
ModuleContent AlternatingSong(uint8_t tempo, uint8_t speed, uint32_t rows) {
    ModuleContent content;
    content.songFlags = LinearMode;
    content.channelCount = 1;
    content.initialTempo = tempo;
    content.initialSpeed = speed;
    content.patterns.push_back(ModulePattern::Empty(rows, 1));
    for (uint32_t row = 0; row < rows; ++row)
        content.patterns[0].cell(row, 0, 1) = NoteCell(row % 2 + 1, 49);
    content.orders = {0};
    content.instruments = {InstrumentForSample(0), InstrumentForSample(1)};
    content.samples = {Constant(64), Constant(-64)};
    return content;
}

// Uses EXPECT, not ASSERT, so a failed start is reported and the caller's test goes on.
OfflineRenderer* Start(OfflineRenderer& renderer, const ModuleContent& content,
                       OfflineRenderSettings settings = {}) {
    std::string error;
    EXPECT_TRUE(renderer.start(BuildModuleImage(content), settings, error)) << error;
    return &renderer;
}

// The frames each row must last at 44100 output frames per second.
struct TimingCase {
    uint8_t tempo, speed;
    uint32_t framesPerRow;
};

class RenderTiming : public ::testing::TestWithParam<TimingCase> {};

// Row n starts at framesPerRow*n and even rows are positive, so the sign must flip exactly between
// frames start-1 and start. One extra frame is rendered so that index framesPerRow*6 exists.
TEST_P(RenderTiming, RowsStartOnTheirFrames) {
    const TimingCase& c = GetParam();
    OfflineRenderer renderer;
    Start(renderer, AlternatingSong(c.tempo, c.speed, 8));
    renderer.render(uint64_t{c.framesPerRow} * 6 + 1);
    const std::vector<int16_t>& left = renderer.left();
    EXPECT_GT(left[0], 0);
    for (uint32_t n = 1; n <= 6; ++n) {
        size_t start = size_t{c.framesPerRow} * n;
        bool positive = n % 2 == 0;
        EXPECT_EQ(left[start - 1] > 0, !positive) << "row " << n;
        EXPECT_EQ(left[start] > 0, positive) << "row " << n;
    }
}

// At tempo 125 a tick is 882 frames, so speed 6 gives 5292 and speed 1 gives 882. At tempo 110 a
// tick would be 1002.27 frames, and the case expects exactly 1002 per row, so each tick takes a
// whole number of frames.
INSTANTIATE_TEST_SUITE_P(Tempos, RenderTiming,
                         ::testing::Values(TimingCase{125, 6, 5292}, TimingCase{110, 1, 1002},
                                           TimingCase{125, 1, 882}));

TEST(OfflineRender, AConstantSampleAtFullVolumeComesOutAtTheGainChainsLevel) {
    // Voice volume 252 (everything full), pan 0: gains 2 * (127 * 252 / 255) = 250 on both sides.
    // The mix adds 64 * 256 * 250 / 255 per frame; the output gain is 4 * 1 / voices.
    for (uint16_t voices : {8, 16}) {
        ModuleContent content = AlternatingSong(125, 6, 1);
        OfflineRenderSettings settings;
        settings.voices = voices;
        OfflineRenderer renderer;
        Start(renderer, content, settings);
        renderer.render(1000);
        // For 8 voices, 16384*250/255 = 16062.7, which times 4/8 is 8031.4 and truncates to 8031.
        // For 16 voices it gives 4015.
        float mixed = static_cast<float>(64 * 256) * (250.0f / 255.0f);
        int16_t expected = static_cast<int16_t>(mixed * (4.0f / voices));
        // The one-row song repeats the same note, so every frame must hold the same value from the
        // first one on, with no ramp.
        for (size_t i = 0; i < 1000; ++i) {
            ASSERT_EQ(renderer.left()[i], expected) << voices << " voices, frame " << i;
            ASSERT_EQ(renderer.right()[i], expected) << voices << " voices, frame " << i;
        }
    }
}

TEST(OfflineRender, Note49InLinearModeSoundsAt8363Hz) {
    // A square wave of 64 frames per cycle: at 8363 Hz a cycle lasts 64 * 44100 / 8363 output
    // frames (337.5); at the Amiga finetune pitch, 8397 Hz, it would last 336.1.
    std::vector<int8_t> square(64);
    for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 100 : -100;
    ModuleContent content = AlternatingSong(125, 6, 1);
    content.patterns[0] = ModulePattern::Empty(16, 1);  // one note, held for the whole second
    content.patterns[0].cell(0, 0, 1) = NoteCell(1, 49);
    content.samples[0] = ModuleSample::Pcm8(square, 8363);
    content.samples[0].loop = true;
    content.samples[0].loopEnd = 64;
    content.samples[0].tuning = 128;
    OfflineRenderer renderer;
    Start(renderer, content);
    renderer.render(44100);
    // The channel's own frequency is checked first, before the cycle length measured from the
    // output.
    EXPECT_EQ(renderer.player()->channels[0].frequency, 8363u);
    std::vector<size_t> rises;
    const std::vector<int16_t>& left = renderer.left();
    // Counts rising zero crossings. About 130 cycles fit in one second of output, so more than 100
    // must be found.
    for (size_t i = 1; i < left.size(); ++i)
        if (left[i - 1] <= 0 && left[i] > 0) rises.push_back(i);
    ASSERT_GT(rises.size(), 100u);
    // Averaging over all the cycles evens out single crossings that fall a frame early or late. A
    // 0.3 tolerance still tells 337.5 apart from 336.1.
    double cycle = static_cast<double>(rises.back() - rises.front()) / (rises.size() - 1);
    EXPECT_NEAR(cycle, 64.0 * 44100 / 8363, 0.3);
}

// A richer song: two channels, tempo and speed changes, volume slides, an envelope, a jump.
ModuleContent BusySong() {
    // Reuses AlternatingSong's tempo, instruments and samples, then replaces its channels and
    // patterns.
    ModuleContent content = AlternatingSong(125, 3, 8);
    content.channelCount = 2;
    content.patterns.clear();
    for (int p = 0; p < 2; ++p) {
        content.patterns.push_back(ModulePattern::Empty(6, 2));
        ModulePattern& pattern = content.patterns.back();
        // The note depends on the pattern, so the two patterns sound different.
        pattern.cell(0, 0, 2) = NoteCell(1, 49 + p, EffectCommand::VolumeSlideDown, 3);
        pattern.cell(1, 1, 2) = NoteCell(2, 61, EffectCommand::Vibrato, 0x44);
        pattern.cell(2, 0, 2) = NoteCell(0, 0, EffectCommand::SetTempo, 140);
        pattern.cell(3, 1, 2) = NoteCell(0, NoteOff);
        pattern.cell(4, 0, 2) = NoteCell(2, 37, EffectCommand::PortamentoUp, 8);
        pattern.cell(5, 1, 2) = NoteCell(1, 73, EffectCommand::SetSpeed, 4);
    }
    content.orders = {0, 1};
    // Instrument 1 gets a volume envelope falling from 255 to 60 between points 0 and 20.
    Instrument enveloped = InstrumentForSample(0);
    enveloped.envelopeFlags = VolumeEnvelopeOn;
    enveloped.volumeEnvelopePoints[0] = {0, 255};
    enveloped.volumeEnvelopePoints[1] = {20, 60};
    enveloped.volumePointCount = 2;
    content.instruments[0] = enveloped;
    return content;
}

TEST(OfflineRender, TheOutputDoesNotDependOnTheRequestSize) {
    std::vector<std::vector<int16_t>> lefts, rights;
    // The sizes range from one frame to more than the whole 60000-frame render.
    for (uint32_t chunk : {1u, 7u, 441u, 4096u, 100000u}) {
        OfflineRenderSettings settings;
        settings.chunkFrames = chunk;
        OfflineRenderer renderer;
        Start(renderer, BusySong(), settings);
        renderer.render(60000);
        lefts.push_back(renderer.left());
        rights.push_back(renderer.right());
    }
    for (size_t i = 1; i < lefts.size(); ++i) {
        // Whole vectors are compared, so a mismatch reports one failure instead of thousands.
        EXPECT_TRUE(lefts[i] == lefts[0]) << "request size case " << i;
        EXPECT_TRUE(rights[i] == rights[0]) << "request size case " << i;
    }
}

struct PassCase {
    const char* name;
    std::vector<uint32_t> orders;
    // Pattern 1's row 1 is its last row, which is where an end-of-pass effect is placed.
    PatternCell lastCell;  // the last row's cell of the last pattern played
    uint64_t frames;       // length of one pass
};

class RenderPass : public ::testing::TestWithParam<PassCase> {};

// Patterns of 3 and 2 rows give 5 rows per pass. The ten-second limit is far beyond one pass, so
// stopping early shows the wrap was detected.
TEST_P(RenderPass, EndsWhereTheSongReturnsToItsStart) {
    const PassCase& c = GetParam();
    ModuleContent content;
    content.songFlags = LinearMode;
    content.channelCount = 1;
    content.initialTempo = 125;
    content.initialSpeed = 6;
    content.patterns = {ModulePattern::Empty(3, 1), ModulePattern::Empty(2, 1)};
    content.patterns[0].cell(0, 0, 1) = NoteCell(1, 49);
    content.patterns[1].cell(1, 0, 1) = c.lastCell;
    content.orders = c.orders;
    content.instruments = {InstrumentForSample(0)};
    content.samples = {Constant(64)};
    for (uint32_t chunk : {1u, 1000u, 4096u}) {
        OfflineRenderSettings settings;
        settings.chunkFrames = chunk;
        RenderedAudio audio;
        std::string error;
        ASSERT_TRUE(RenderModule(BuildModuleImage(content), settings,
                                 RenderLength{true, 44100 * 10}, audio, error));
        EXPECT_TRUE(audio.wrapped);
        EXPECT_EQ(audio.left.size(), c.frames) << "request size " << chunk;
    }
}

// EndMarker: 255 ends the order list, so the trailing 0 is never reached. JumpToStart: the jump in
// the last row of the first play of pattern 1 returns to order 0 before order 2 plays.
// TempoChange: 6 ticks of 735 frames give 4410 frames for the last row.
INSTANTIATE_TEST_SUITE_P(
    Songs, RenderPass,
    ::testing::Values(
        // Five rows at 5292 frames each.
        PassCase{"OrderListEnds", {0, 1}, PatternCell{}, 5 * 5292},
        PassCase{"EndMarker", {0, 1, 255, 0}, PatternCell{}, 5 * 5292},
        // A jump back to order 0 from the last row is a wrap as well.
        PassCase{
            "JumpToStart", {0, 1, 1}, NoteCell(0, 0, EffectCommand::PositionJump, 0), 5 * 5292},
        // The last row at tempo 150 (60 Hz, 735 frames per tick): 4 rows of 5292, one of 4410.
        PassCase{"TempoChangeInTheLastRow",
                 {0, 1},
                 NoteCell(0, 0, EffectCommand::SetTempo, 150),
                 4 * 5292 + 6 * 735}),
    [](const ::testing::TestParamInfo<PassCase>& caseInfo) {
        // Names each instance after its case, so failures show which song broke.
        return std::string(caseInfo.param.name);
    });

// A pattern loop back to order 0, row 0 is part of the pass: a 4-row song whose loop plays it
// three times is one pass of 12 rows, whatever the request size.
TEST(OfflineRender, APatternLoopToTheStartIsNoWrap) {
    ModuleContent content = AlternatingSong(125, 6, 4);
    // PatternLoop 0 on row 0 marks the loop start. PatternLoop 2 on row 3 repeats the rows twice
    // more, so 3 plays of 4 rows make 12 rows.
    content.patterns[0].cell(0, 0, 1) = NoteCell(1, 49, EffectCommand::PatternLoop, 0);
    content.patterns[0].cell(3, 0, 1) = NoteCell(2, 49, EffectCommand::PatternLoop, 2);
    for (uint32_t chunk : {1u, 4096u}) {
        OfflineRenderSettings settings;
        settings.chunkFrames = chunk;
        RenderedAudio audio;
        std::string error;
        ASSERT_TRUE(RenderModule(BuildModuleImage(content), settings,
                                 RenderLength{true, 44100 * 10}, audio, error));
        EXPECT_TRUE(audio.wrapped);
        EXPECT_EQ(audio.left.size(), 12u * 5292) << "request size " << chunk;
    }
}

TEST(OfflineRender, ASongThatNeverReturnsToItsStartStopsAtTheLimit) {
    ModuleContent content = AlternatingSong(125, 6, 2);
    content.patterns.push_back(ModulePattern::Empty(2, 1));
    // Order 1 always jumps back to itself, so playback never returns to order 0 and only the frame
    // limit ends it.
    content.patterns[1].cell(1, 0, 1) = NoteCell(0, 0, EffectCommand::PositionJump, 1);
    content.orders = {0, 1};
    RenderedAudio audio;
    std::string error;
    ASSERT_TRUE(
        RenderModule(BuildModuleImage(content), {}, RenderLength{true, 50000}, audio, error));
    EXPECT_FALSE(audio.wrapped);
    EXPECT_EQ(audio.left.size(), 50000u);
}

TEST(OfflineRender, ARejectedModuleReportsTheLoadersReason) {
    std::vector<uint8_t> image = BuildModuleImage(AlternatingSong(125, 6, 2));
    // Changing the first byte breaks the magic, which the error reports at offset 0.
    image[0] = 'X';
    RenderedAudio audio;
    std::string error;
    EXPECT_FALSE(RenderModule(image, {}, RenderLength{false, 100}, audio, error));
    EXPECT_NE(error.find("module rejected"), std::string::npos) << error;
    EXPECT_NE(error.find("offset 0"), std::string::npos) << error;
    // An empty image fails as well.
    EXPECT_FALSE(RenderModule(std::vector<uint8_t>(), {}, RenderLength{false, 100}, audio, error));
}

TEST(OfflineRender, ExactLengthsAndTheDefaultVoiceCount) {
    ModuleContent content = AlternatingSong(125, 6, 4);
    content.channelCount = 12;
    content.patterns[0] = ModulePattern::Empty(4, 12);
    {
        OfflineRenderer wide;
        // With 12 channels the renderer gets 12 voices, while the one-channel song below gets 8.
        Start(wide, content);
        EXPECT_EQ(wide.soundSystem()->voiceCount, 12);
    }
    {
        OfflineRenderer narrow;
        Start(narrow, AlternatingSong(125, 6, 4));
        EXPECT_EQ(narrow.soundSystem()->voiceCount, 8);
    }
    RenderedAudio audio;
    std::string error;
    // With the flag false the render stops at exactly the requested frame count, here 12345, which
    // is not a multiple of a row's 5292 frames.
    ASSERT_TRUE(RenderModule(BuildModuleImage(AlternatingSong(125, 6, 4)), {},
                             RenderLength{false, 12345}, audio, error));
    EXPECT_EQ(audio.left.size(), 12345u);
    EXPECT_EQ(audio.right.size(), 12345u);
}

}  // namespace
