// What a converted song sounds like to the player: the frequency a note plays at against the
// source tracker's own formula, slides and vibrato included, and the song-wide fields that set
// the pitch mode, the tuning scale and the channels' stereo image.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/channel_state.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "tools/common/module_writer.h"
#include "tools/common/offline_render.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/tracker_to_module.h"

namespace {

constexpr double kPalClock = 3546895;  // ProTracker: Hz = clock / period
constexpr double kAmigaClock =
    14317456;  // FastTracker 2's Amiga table: Hz = clock / period (C-4 = 1712)
constexpr uint32_t kFramesPerTick = 882;  // tempo 125

// FastTracker 2's pitch: C-4 (note 49) at 8363 Hz, finetune in 1/128 semitone.
double Ft2Hz(int note, int finetune, int relativeNote) {
    return 8363 * std::exp2((note - 49 + relativeNote) / 12.0 + finetune / 1536.0);
}

double Cents(double hz, double reference) {
    return 1200 * std::log2(hz / reference);
}

// One channel, one row: a note on instrument 1 with an effect, the sample with a finetune and a
// relative note. finetune is the source format's own (MOD -8..7, XM -128..127).
TrackerModule OneNoteSong(TrackerFormat format, bool linear, uint8_t note, int finetune,
                          int relativeNote, uint8_t effect, uint8_t param) {
    TrackerModule song;
    song.format = format;
    song.linearPeriods = linear;
    song.channels = 1;
    song.orders = {0};
    TrackerCell cell;
    cell.note = note;
    cell.instrument = 1;
    cell.effect = effect;
    cell.param = param;
    song.patterns.push_back(TrackerPattern{1, {cell}});
    TrackerInstrument instrument;
    TrackerSample sample;
    sample.data.assign(256, 40);
    sample.loop = TrackerLoop::Forward;
    sample.loopLength = 256;
    sample.finetune = static_cast<int8_t>(format == TrackerFormat::MOD ? finetune * 16 : finetune);
    sample.relativeNote = static_cast<int8_t>(relativeNote);
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    return song;
}

// The frequency the player gives the channel after `ticks` ticks past the row tick.
uint32_t PlayedFrequency(const TrackerModule& song, uint32_t ticks) {
    ConversionReport report;
    OfflineRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.start(BuildModuleImage(TrackerToModule(song, report)),
                               OfflineRenderSettings{}, error))
        << error;
    renderer.render(1 + ticks * kFramesPerTick);
    return renderer.player()->channels[0].frequency;
}

struct PitchCase {
    const char* what;
    TrackerFormat format;
    bool linear;
    uint8_t note;  // 49 = MOD C-2 (period 428) or XM C-4
    int finetune, relativeNote;
    uint8_t effect, param;
    uint32_t ticks;
    double expectedHz;
};

const double kFt2Fine100 = Ft2Hz(49, 100, 0);
const PitchCase kPitchCases[] = {
    {"MOD C-2", TrackerFormat::MOD, false, 49, 0, 0, 0, 0, 0, kPalClock / 428},
    {"MOD C-2 finetune -2 (period 434)", TrackerFormat::MOD, false, 49, -2, 0, 0, 0, 0,
     kPalClock / 434},
    {"MOD C-2 finetune +7 (period 407)", TrackerFormat::MOD, false, 49, 7, 0, 0, 0, 0,
     kPalClock / 407},
    {"MOD C-1", TrackerFormat::MOD, false, 37, 0, 0, 0, 0, 0, kPalClock / 856},
    {"MOD C-3", TrackerFormat::MOD, false, 61, 0, 0, 0, 0, 0, kPalClock / 214},
    {"MOD C-2, one tick of 101", TrackerFormat::MOD, false, 49, 0, 0, 0x1, 0x01, 1,
     kPalClock / 427},
    {"MOD C-2, second tick of 48F", TrackerFormat::MOD, false, 49, 0, 0, 0x4, 0x8F, 2,
     kPalClock / (428 + (180 * 15 >> 7))},
    {"Amiga XM C-4", TrackerFormat::XM, false, 49, 0, 0, 0, 0, 0, Ft2Hz(49, 0, 0)},
    {"Amiga XM C-4 finetune -32", TrackerFormat::XM, false, 49, -32, 0, 0, 0, 0, Ft2Hz(49, -32, 0)},
    {"Amiga XM C-4 finetune +100", TrackerFormat::XM, false, 49, 100, 0, 0, 0, 0, kFt2Fine100},
    {"Amiga XM C-5 relative note -12", TrackerFormat::XM, false, 61, 0, -12, 0, 0, 0,
     Ft2Hz(49, 0, 0)},
    {"Amiga XM A-3 relative note +5 finetune -80", TrackerFormat::XM, false, 46, -80, 5, 0, 0, 0,
     Ft2Hz(46, -80, 5)},
    {"Amiga XM C-4 finetune +100, one tick of 101", TrackerFormat::XM, false, 49, 100, 0, 0x1, 0x01,
     1, kAmigaClock / (kAmigaClock / kFt2Fine100 - 4)},
    {"Amiga XM C-4 finetune +100, second tick of 48F", TrackerFormat::XM, false, 49, 100, 0, 0x4,
     0x8F, 2, kAmigaClock / (kAmigaClock / kFt2Fine100 + (180 * 15 >> 5))},
    {"linear XM C-4", TrackerFormat::XM, true, 49, 0, 0, 0, 0, 0, Ft2Hz(49, 0, 0)},
    {"linear XM C-4 finetune +64", TrackerFormat::XM, true, 49, 64, 0, 0, 0, 0, Ft2Hz(49, 64, 0)},
    {"linear XM G-5 relative note -7 finetune -16", TrackerFormat::XM, true, 68, -16, -7, 0, 0, 0,
     Ft2Hz(68, -16, -7)},
};

TEST(ConvertedPitch, NotesPlayWithinTwoCentsOfTheSourceTracker) {
    for (const PitchCase& c : kPitchCases) {
        SCOPED_TRACE(c.what);
        const TrackerModule song =
            OneNoteSong(c.format, c.linear, c.note, c.finetune, c.relativeNote, c.effect, c.param);
        const uint32_t hz = PlayedFrequency(song, c.ticks);
        ASSERT_GT(hz, 0u);
        EXPECT_NEAR(Cents(hz, c.expectedHz), 0.0, 2.0) << hz << " Hz, expected " << c.expectedHz;
    }
}

// The finetune command of an Amiga-table XM picks the same finetune step as the sample finetune
// would (a step is 12.5 cents); the player's rate table for it is ProTracker's, up to 8 cents flat
// of FastTracker 2's, which the report says.
TEST(ConvertedPitch, AmigaXmFinetuneCommandPicksTheSameStep) {
    const uint8_t e5Parameters[] = {0x50, 0x54, 0x58, 0x5C, 0x5F};
    for (uint8_t param : e5Parameters) {
        SCOPED_TRACE(param);
        const int finetune = (param & 0x0F) * 16 - 128;
        const TrackerModule song = OneNoteSong(TrackerFormat::XM, false, 49, 0, 0, 0xE, param);
        const uint32_t hz = PlayedFrequency(song, 0);
        const double cents = Cents(hz, Ft2Hz(49, finetune, 0));
        EXPECT_GT(cents, -8.5) << hz;  // a step too low would be 12.5 cents flat or more
        EXPECT_LT(cents, 1.0) << hz;   // a step too high at least 4.5 cents sharp
        ConversionReport report;
        TrackerToModule(song, report);
        EXPECT_NE(report.text().find("E5x set finetune (plays up to 8 cents flat"),
                  std::string::npos)
            << report.text();
    }
}

struct SongFieldsCase {
    const char* what;
    TrackerFormat format;
    bool linear;
    uint32_t channels;
    uint32_t separation;  // percent
    uint32_t songFlags;
    std::vector<int8_t> panning;
    std::vector<uint32_t> tunings;  // of samples with finetune 0, -1, +7 (MOD) or 0, -16, +112 (XM)
};

TEST(ConvertedSong, PitchModeTuningScaleAndChannelPanning) {
    const SongFieldsCase cases[] = {
        {"4-channel MOD",
         TrackerFormat::MOD,
         false,
         4,
         kDefaultStereoSeparation,
         AmigaLimits | CentredPanningCommand,
         {-85, 85, 85, -85},
         {8287, 8229, 8715}},
        {"6-channel MOD",
         TrackerFormat::MOD,
         false,
         6,
         kDefaultStereoSeparation,
         AmigaLimits | CentredPanningCommand,
         {-85, 85, 85, -85, -85, 85},
         {8287, 8229, 8715}},
        {"4-channel MOD, hard",
         TrackerFormat::MOD,
         false,
         4,
         100,
         AmigaLimits | CentredPanningCommand,
         {-127, 127, 127, -127},
         {8287, 8229, 8715}},
        {"6-channel MOD, mono",
         TrackerFormat::MOD,
         false,
         6,
         0,
         AmigaLimits | CentredPanningCommand,
         {0, 0, 0, 0, 0, 0},
         {8287, 8229, 8715}},
        {"Amiga-table XM",
         TrackerFormat::XM,
         false,
         4,
         kDefaultStereoSeparation,
         CentredPanningCommand,
         {0, 0, 0, 0},
         {8363, 8303, 8797}},
        {"linear XM",
         TrackerFormat::XM,
         true,
         4,
         kDefaultStereoSeparation,
         LinearMode | CentredPanningCommand,
         {0, 0, 0, 0},
         {128, 112, 240}},
    };
    for (const SongFieldsCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerModule song = OneNoteSong(c.format, c.linear, 49, 0, 0, 0, 0);
        song.channels = c.channels;
        song.patterns[0].cells.resize(c.channels);
        song.instruments.resize(3, song.instruments[0]);
        const int mod[] = {0, -1, 7}, xm[] = {0, -16, 112};
        for (int i = 0; i < 3; ++i)
            song.instruments[i].samples[0].finetune =
                static_cast<int8_t>(c.format == TrackerFormat::MOD ? mod[i] * 16 : xm[i]);
        ConversionOptions options;
        options.stereoSeparation = c.separation;
        ConversionReport report;
        const ModuleContent out = TrackerToModule(song, report, options);
        EXPECT_EQ(out.songFlags, c.songFlags);
        EXPECT_EQ(out.channelDefaults, c.panning);
        ASSERT_EQ(out.samples.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out.samples[i].tuning, c.tunings[i]) << i;
        EXPECT_EQ(out.patterns[0].cells[0].note, c.linear ? 49 : 61);
    }
}

}  // namespace
