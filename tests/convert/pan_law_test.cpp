// The linear pan law of the reference players, folded into a converted song: what reaches the
// left and right outputs against the linear law's (1 - x) and x of one level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/module_writer.h"
#include "tools/common/offline_render.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/tracker_to_module.h"

namespace {

constexpr uint32_t kTick = 882;  // frames per tick at tempo 125

// One XM channel playing a constant looped sample from row 0; `cells` fill the rows after it.
TrackerModule ConstantNote(uint8_t samplePan, std::vector<TrackerCell> cells = {}) {
    TrackerModule song;
    song.format = TrackerFormat::XM;
    song.linearPeriods = true;
    song.channels = 1;
    song.orders = {0};
    TrackerCell note;
    note.note = 49;
    note.instrument = 1;
    cells.insert(cells.begin(), note);
    cells.resize(64);
    song.patterns.push_back(TrackerPattern{64, cells});
    TrackerInstrument instrument;
    TrackerSample sample;
    sample.data.assign(64, 100);
    sample.loop = TrackerLoop::Forward;
    sample.loopLength = 64;
    sample.panning = samplePan;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    return song;
}

RenderedAudio Render(const TrackerModule& song, uint64_t frames, PanLaw law = PanLaw::Linear) {
    ConversionOptions options;
    options.panLaw = law;
    ConversionReport report;
    RenderedAudio audio;
    std::string error;
    EXPECT_TRUE(RenderModule(BuildModuleImage(TrackerToModule(song, report, options)),
                             OfflineRenderSettings{}, RenderLength{false, frames}, audio, error))
        << error;
    return audio;
}

// The left and right levels in the middle of tick `tick`.
std::pair<double, double> Levels(const RenderedAudio& audio, uint32_t tick) {
    const size_t i = tick * kTick + kTick / 2;
    return {std::abs(audio.left.at(i)), std::abs(audio.right.at(i))};
}

}  // namespace

TEST(LinearPanLaw, SamplePansAndSetPanningGiveTheLinearLawsRatio) {
    struct Case {
        uint8_t samplePan;
        uint8_t setPanning;  // 8xx on row 0 when not 0
    };
    const Case cases[] = {{0, 0}, {64, 0}, {128, 0}, {192, 0}, {255, 0}, {128, 32}, {128, 224}};
    const double full = Levels(Render(ConstantNote(0), 3 * kTick), 2).first;
    ASSERT_GT(full, 1000);
    for (const Case& c : cases) {
        const uint8_t pan = c.setPanning ? c.setPanning : c.samplePan;
        SCOPED_TRACE("sample pan " + std::to_string(c.samplePan) + " set panning " +
                     std::to_string(c.setPanning));
        TrackerModule song = ConstantNote(c.samplePan);
        song.patterns[0].cells[0].effect = c.setPanning ? 0x8 : 0;
        song.patterns[0].cells[0].param = c.setPanning;
        const auto [left, right] = Levels(Render(song, 3 * kTick), 2);
        const double x = pan / 256.0;
        // Our gains truncate to whole steps of 1/255, which the quiet side feels most.
        EXPECT_NEAR(right / (left + right), x, 0.015);
        // A set panning keeps the ratio; the level stays the one of the instrument's own pan.
        if (!c.setPanning) {
            EXPECT_NEAR((left + right) / full, 1.0, 0.02);
        }
    }
}

TEST(LinearPanLaw, APanningEnvelopeMovesTheLevelAsTheLinearLawDoes) {
    // The envelope runs from full left to full right over eight ticks; it swings a centred
    // sample across the whole field and one at 64 from the left to the centre. The sum of both
    // sides stays the hard-left level all the way (our own law doubles it at the centre).
    struct Case {
        uint8_t samplePan;
        double from, to;  // the positions at the envelope's ends
    };
    for (const Case& c : {Case{128, 0, 1}, Case{64, 0, 0.5}}) {
        SCOPED_TRACE("sample pan " + std::to_string(c.samplePan));
        TrackerModule song = ConstantNote(c.samplePan);
        TrackerEnvelope& pan = song.instruments[0].panningEnvelope;
        pan.on = true;
        pan.points = {{0, 0}, {8, 64}};
        const RenderedAudio linear = Render(song, 10 * kTick);
        const double full = Levels(linear, 0).first;
        ASSERT_GT(full, 1000);
        for (uint32_t tick = 0; tick < 9; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            const auto [left, right] = Levels(linear, tick);
            EXPECT_NEAR((left + right) / full, 1.0, 0.03);
            EXPECT_NEAR(right / (left + right), c.from + (c.to - c.from) * tick / 8.0, 0.04);
        }
    }
    TrackerModule song = ConstantNote(128);
    song.instruments[0].panningEnvelope.on = true;
    song.instruments[0].panningEnvelope.points = {{0, 0}, {8, 64}};
    const RenderedAudio ours = Render(song, 10 * kTick, PanLaw::Ours);
    const auto [left, right] = Levels(ours, 4);
    EXPECT_GT((left + right) / Levels(ours, 0).first, 1.8);
}

TEST(LinearPanLaw, AKeyOffStillSilencesAnInstrumentWithoutVolumeEnvelope) {
    // The level's envelope is the converter's; the note must still end at its key-off (row 1).
    TrackerCell off;
    off.note = 97;
    const RenderedAudio audio = Render(ConstantNote(128, {off}), 9 * kTick);
    EXPECT_GT(Levels(audio, 5).first, 1000);
    EXPECT_EQ(Levels(audio, 7).first, 0);
    EXPECT_EQ(Levels(audio, 7).second, 0);
}

TEST(LinearPanLaw, ModChannelsKeepTheirSeparationAtTheLinearLawsLevel) {
    struct Case {
        uint32_t separation;
        uint8_t globalVolume;  // 255 x the level of the nearer side at that ratio
    };
    for (const Case& c : {Case{100, 255}, Case{67, 191}, Case{0, 128}}) {
        SCOPED_TRACE("separation " + std::to_string(c.separation));
        TrackerModule song;
        song.format = TrackerFormat::MOD;
        song.channels = 4;
        song.orders = {0};
        song.patterns.push_back(TrackerPattern{1, std::vector<TrackerCell>(4)});
        ConversionOptions options;
        options.stereoSeparation = c.separation;
        ConversionReport report;
        const ModuleContent linear = TrackerToModule(song, report, options);
        options.panLaw = PanLaw::Ours;
        const ModuleContent ours = TrackerToModule(song, report, options);
        EXPECT_EQ(linear.channelDefaults, ours.channelDefaults);
        EXPECT_NEAR(linear.initialGlobalVolume, c.globalVolume, 1);
        EXPECT_EQ(ours.initialGlobalVolume, 255);
    }
}
