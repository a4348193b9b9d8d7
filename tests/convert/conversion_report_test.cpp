// One pass of a song as the report measures it, and the report's lines: the tempo error, what a
// feature touches, and the sample swaps of ProTracker that the player cannot make.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/convert/conversion_report.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_to_module.h"

namespace {

// A song of `patterns` patterns of `rows` rows, played in order, on `channels` channels, with one
// instrument holding a looped sample.
TrackerModule Song(uint32_t channels, uint32_t rows, std::vector<uint8_t> orders, uint32_t patterns,
                   TrackerFormat format = TrackerFormat::XM) {
    TrackerModule song;
    song.format = format;
    song.linearPeriods = true;
    song.channels = channels;
    song.orders = std::move(orders);
    song.patterns.assign(patterns, TrackerPattern{rows, {}});
    for (TrackerPattern& p : song.patterns) p.cells.resize(rows * channels);
    TrackerInstrument instrument;
    instrument.samples.resize(1);
    instrument.samples[0].data.assign(16, 1);
    song.instruments.assign(2, instrument);
    return song;
}

TrackerCell& At(TrackerModule& song, uint32_t pattern, uint32_t row, uint32_t channel) {
    return song.patterns[pattern].cells[row * song.channels + channel];
}

void Effect(TrackerModule& song, uint32_t pattern, uint32_t row, uint32_t channel, uint8_t effect,
            uint8_t param) {
    At(song, pattern, row, channel).effect = effect;
    At(song, pattern, row, channel).param = param;
}

TEST(SongWalk, FollowsBreaksAndForwardJumpsAndStopsWhereTheSongRepeats) {
    TrackerModule song = Song(2, 8, {0, 1, 2, 1}, 3);
    Effect(song, 0, 1, 1, 0xD, 0x05);  // break to row 5 of order 1
    Effect(song, 1, 6, 0, 0xB, 3);     // jump forward to order 3 (pattern 1 again)
    Effect(song, 1, 6, 1, 0xF, 0x90);  // tempo 144 from here
    Effect(song, 1, 2, 0, 0xB, 0);     // order 3 reaches row 2 and jumps back to the start: the end
    const std::vector<PlayedRow> played = WalkSong(song);

    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (const PlayedRow& r : played) rows.push_back({r.pattern, r.row});
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0}, {0, 1}, {1, 5}, {1, 6},
                                                                 {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(played[2].tempo, 125);
    EXPECT_EQ(played[3].tempo, 144);
    EXPECT_EQ(played.back().tempo, 144);
}

// The walk goes on where the player does: at the break's row of the next order's pattern, or at
// its row 0 when the pattern has no such row; a jump after a break goes on at the jump's row 0.
TEST(SongWalk, BreaksGoOnWhereThePlayerDoes) {
    struct Case {
        std::vector<std::pair<uint8_t, uint8_t>> effects;  // on row 1, channel by channel
        std::pair<uint32_t, uint32_t> next;                // pattern and row
    };
    const Case cases[] = {
        {{{0xD, 0x08}}, {1, 8}},            // into a longer pattern
        {{{0xD, 0x20}}, {1, 0}},            // past the end of the pattern reached
        {{{0xB, 2}, {0xD, 0x03}}, {2, 3}},  // a jump, then a break
        {{{0xD, 0x03}, {0xB, 2}}, {2, 0}},  // a break, then a jump
    };
    for (const Case& c : cases) {
        TrackerModule song = Song(2, 16, {0, 1, 2}, 3);
        song.patterns[0] = TrackerPattern{4, std::vector<TrackerCell>(4 * 2)};
        for (uint32_t channel = 0; channel < c.effects.size(); ++channel)
            Effect(song, 0, 1, channel, c.effects[channel].first, c.effects[channel].second);
        const std::vector<PlayedRow> played = WalkSong(song);
        ASSERT_GT(played.size(), 2u);
        EXPECT_EQ(std::make_pair(played[2].pattern, played[2].row), c.next)
            << int(c.effects[0].first) << " " << int(c.effects[0].second);
    }
}

TEST(SongWalk, AnOrderListWithoutJumpsPlaysEveryRowOnce) {
    const std::vector<PlayedRow> played = WalkSong(Song(1, 16, {0, 1, 0}, 2));
    EXPECT_EQ(played.size(), 48u);
}

TEST(ConversionReport, TempoErrorAndExtentInRowsPlayed) {
    TrackerModule song = Song(1, 10, {0, 1}, 2);
    song.initialTempo = 121;           // 918 frames a tick at 48 Hz, the references' 911
    Effect(song, 1, 5, 0, 0xF, 125);   // exact from row 5 of the second pattern
    Effect(song, 1, 0, 0, 0xE, 0xF1);  // EFx: not expressible, on one row
    ConversionReport report;
    TrackerToModule(song, report);
    const std::string text = report.text();
    EXPECT_NE(text.find("tempo 121 alternates 121 and 123 by row (the tick rate is whole Hz; 121 "
                        "alone plays 0.76% slow against the references' tick): 1 time (song "
                        "start); 15 of 20 rows played (75.0%)"),
              std::string::npos)
        << text;
    EXPECT_EQ(report.extent("EFx invert loop"), "1 of 20 rows played (5.0%)");
    EXPECT_EQ(text.find("tempo 125"), std::string::npos) << text;  // plays exactly
}

TEST(ConversionReport, InstrumentFeaturesCountTheNotesPlayedOnThem) {
    TrackerModule song = Song(2, 4, {0}, 1);
    song.instruments[1].vibrato = TrackerAutoVibrato{0, 0, 4, 8};
    At(song, 0, 0, 0) = TrackerCell{49, 1, 0, 0, 0};
    At(song, 0, 0, 1) = TrackerCell{49, 2, 0, 0, 0};
    At(song, 0, 1, 1) = TrackerCell{50, 0, 0, 0, 0};  // no instrument number: still instrument 2
    At(song, 0, 2, 1) = TrackerCell{97, 0, 0, 0, 0};  // key off is no note
    ConversionReport report;
    TrackerToModule(song, report);
    EXPECT_EQ(report.count("auto-vibrato"), 1u);
    EXPECT_EQ(report.extent("auto-vibrato"), "2 of 3 notes played (66.7%)");
}

// ProTracker lets an instrument number alone change the sample at the end of its loop; the
// conversion keeps the volume reset and reports the places, in play order.
TEST(ConversionReport, ModSampleSwapsWithoutANoteAreReported) {
    TrackerModule song = Song(4, 8, {0, 0}, 1, TrackerFormat::MOD);
    const std::string feature =
        "instrument number without a note naming another sample (ProTracker swaps the sample at "
        "the end of its loop; here "
        "only the volume resets)";
    At(song, 0, 0, 0) = TrackerCell{49, 1, 0, 0, 0};
    At(song, 0, 2, 0) = TrackerCell{0, 1, 0, 0, 0};  // the sounding sample: a volume reset only
    At(song, 0, 4, 0) = TrackerCell{0, 2, 0, 0, 0};  // another sample: swapped in ProTracker
    At(song, 0, 5, 1) = TrackerCell{0, 2, 0, 0, 0};  // nothing sounds on this channel
    ConversionReport report;
    TrackerToModule(song, report);
    EXPECT_EQ(report.count(feature), 2u) << report.text();  // row 4 in each pass of the pattern
    EXPECT_EQ(report.extent(feature), "2 of 16 rows played (12.5%)");

    song.format = TrackerFormat::XM;  // FastTracker 2 resets the volume only, as our player does
    ConversionReport xm;
    TrackerToModule(song, xm);
    EXPECT_EQ(xm.count(feature), 0u);
}

}  // namespace
