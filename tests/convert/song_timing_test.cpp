// The converted song's time against the reference players' (a tick of floor(110250 / tempo)
// frames): the tempo changes the conversion adds, and the jump back to the restart position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tools/common/module_writer.h"
#include "tools/common/offline_render.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/playable_tempo.h"
#include "tools/convert/row_visits.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_to_module.h"

namespace {

constexpr uint8_t kSetTempo = static_cast<uint8_t>(EffectCommand::SetTempo);
constexpr uint8_t kPositionJump = static_cast<uint8_t>(EffectCommand::PositionJump);

// One channel; `patterns` patterns of 64 empty rows, played once each in order.
TrackerModule EmptySong(uint8_t tempo, uint8_t speed, uint32_t patterns) {
    TrackerModule song;
    song.channels = 1;
    song.initialTempo = tempo;
    song.initialSpeed = speed;
    for (uint32_t p = 0; p < patterns; ++p) {
        song.patterns.push_back(TrackerPattern{64, std::vector<TrackerCell>(64)});
        song.orders.push_back(static_cast<uint8_t>(p));
    }
    return song;
}

uint8_t TempoSetIn(const PatternCell& cell) {
    if ((cell.effect1 & CellEffectMask) == kSetTempo) return cell.param1;
    return cell.effect2 == kSetTempo ? cell.param2 : 0;
}

// Plays the converted module's order list once, tracking its tempo commands, and returns the
// distance of each row start from the references' (in frames); speed and tempo are the source's,
// constant over the song.
std::vector<int64_t> RowStartErrors(const ModuleContent& out, uint8_t tempo, uint8_t speed) {
    std::vector<int64_t> errors;
    int64_t error = 0;
    uint8_t played = static_cast<uint8_t>(out.initialTempo);
    for (uint32_t p : out.orders) {
        ModulePattern pattern = out.patterns[p];
        for (uint32_t r = 0; r < pattern.rows; ++r) {
            errors.push_back(error);
            if (uint8_t t = TempoSetIn(pattern.cell(r, 0, out.channelCount))) played = t;
            error +=
                speed * (static_cast<int64_t>(OurTickFrames(played)) - ReferenceTickFrames(tempo));
        }
    }
    return errors;
}

int64_t Worst(const std::vector<int64_t>& errors) {
    int64_t worst = 0;
    for (int64_t e : errors) worst = std::max(worst, std::abs(e));
    return worst;
}

uint32_t TempoCommands(const ModuleContent& out) {
    uint32_t n = 0;
    for (const ModulePattern& p : out.patterns)
        for (const PatternCell& c : p.cells) n += TempoSetIn(c) != 0;
    return n;
}

}  // namespace

TEST(RowVisits, PlayOutPatternLoopsAndLengthenDelayedRows) {
    // Rows 0..7; loop from row 2 to row 4 twice more, a delay of 2 rows on row 6.
    TrackerModule song = EmptySong(125, 4, 1);
    song.patterns[0].rows = 8;
    song.patterns[0].cells.resize(8);
    song.patterns[0].cells[2] = TrackerCell{0, 0, 0, 0xE, 0x60};
    song.patterns[0].cells[4] = TrackerCell{0, 0, 0, 0xE, 0x62};
    song.patterns[0].cells[6] = TrackerCell{0, 0, 0, 0xE, 0xE2};
    const std::vector<PlayedRow> played = WalkSong(song);
    std::vector<uint32_t> rows, ticks;
    for (const RowVisit& v : RowVisits(song, played)) {
        rows.push_back(played[v.played].row);
        ticks.push_back(v.ticks);
    }
    EXPECT_EQ(rows, (std::vector<uint32_t>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ticks, (std::vector<uint32_t>{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 12, 4}));
}

TEST(TempoDithering, EveryRowStartsWithinHalfAStepOfTheReferences) {
    for (uint8_t tempo : {97, 112, 120, 125, 128, 133, 137, 194}) {
        for (uint8_t speed : {2, 3, 6, 7}) {
            SCOPED_TRACE("tempo " + std::to_string(tempo) + " speed " + std::to_string(speed));
            ConversionReport report;
            const ModuleContent out = TrackerToModule(EmptySong(tempo, speed, 4), report);
            const TempoPair pair = BracketingTempos(tempo);
            const int64_t step = OurTickFrames(pair.longer) - OurTickFrames(pair.shorter);
            EXPECT_LE(OurTickFrames(pair.shorter), ReferenceTickFrames(tempo));
            EXPECT_GE(OurTickFrames(pair.longer), ReferenceTickFrames(tempo));
            EXPECT_LE(Worst(RowStartErrors(out, tempo, speed)), speed * step / 2);
            // Tempos that play the references' tick exactly need no help.
            if (step == 0) {
                EXPECT_EQ(TempoCommands(out), 0u) << report.text();
            }
        }
    }
}

TEST(TempoDithering, RevisitedRowsKeepOneChoiceAndTheWorstErrorIsReported) {
    // Pattern 0 eight times: every visit of a row plays the same tempo, so the error a pass
    // leaves grows pass by pass; the choice keeps that small.
    const uint8_t tempo = 137, speed = 6;
    TrackerModule song = EmptySong(tempo, speed, 1);
    song.orders.assign(8, 0);
    ConversionReport report;
    const ModuleContent out = TrackerToModule(song, report);
    const int64_t worst = Worst(RowStartErrors(out, tempo, speed));
    const int64_t nearest = 8 * 64 * speed *
                            std::abs(static_cast<int64_t>(OurTickFrames(PlayableTempo(tempo))) -
                                     ReferenceTickFrames(tempo));
    EXPECT_LT(worst, nearest / 10);
    char line[80];
    std::snprintf(line, sizeof line, "(worst row-start error %.1f ms)", worst / 44.1);
    EXPECT_NE(report.text().find(line), std::string::npos) << report.text();
}

TEST(TempoDithering, ARowWithoutAFreeColumnKeepsTheTempoBeforeItAndIsCounted) {
    TrackerModule song = EmptySong(128, 6, 1);
    song.format = TrackerFormat::XM;
    for (TrackerCell& cell : song.patterns[0].cells) {
        cell.volume = 0x65;  // volume slide down, mapped to a command
        cell.effect = 0xA;   // volume slide
        cell.param = 0x01;
    }
    ConversionReport report;
    const ModuleContent out = TrackerToModule(song, report);
    EXPECT_EQ(TempoCommands(out), 0u);
    EXPECT_GT(report.count("tempo change needed on a row without a free effect column (the row "
                           "keeps the tempo before it)"),
              0u)
        << report.text();
}

TEST(TempoDithering, RenderedRowsStartWithinAFewMillisecondsOfTheReferencesOverAMinute) {
    // A note on every even row and a cut on every odd one; the output's onsets are the even rows'
    // starts. Tempo 137 at speed 6 plays 0.37% fast at its nearest tempo (220 ms over a minute).
    const uint8_t tempo = 137, speed = 6;
    TrackerModule song = EmptySong(tempo, speed, 9);
    for (TrackerPattern& pattern : song.patterns) {
        for (uint32_t r = 0; r < pattern.rows; ++r) {
            if (r % 2 == 0) {
                pattern.cells[r].note = 49;
                pattern.cells[r].instrument = 1;
            } else {
                pattern.cells[r].effect = 0xE;
                pattern.cells[r].param = 0xC0;
            }
        }
    }
    TrackerInstrument instrument;
    TrackerSample sample;
    sample.data.assign(64, 64);
    sample.loop = TrackerLoop::Forward;
    sample.loopLength = 64;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);

    ConversionReport report;
    RenderedAudio audio;
    std::string error;
    const uint64_t frames = 60 * 44100;
    ASSERT_TRUE(RenderModule(BuildModuleImage(TrackerToModule(song, report)),
                             OfflineRenderSettings{}, RenderLength{false, frames}, audio, error))
        << error;
    std::vector<int64_t> onsets;
    for (size_t i = 0; i < audio.left.size(); ++i) {
        if (audio.left[i] != 0 && (i == 0 || audio.left[i - 1] == 0))
            onsets.push_back(static_cast<int64_t>(i));
    }
    const int64_t row = speed * static_cast<int64_t>(ReferenceTickFrames(tempo));
    ASSERT_GE(onsets.size(), frames / (2 * row) - 1);
    const int64_t fewMs = 3 * 44;
    for (size_t k = 0; k < onsets.size(); ++k) {
        ASSERT_LE(std::abs(onsets[k] - static_cast<int64_t>(2 * k) * row), fewMs)
            << "onset " << k << " of " << onsets.size();
    }
}

namespace {

struct RestartCase {
    const char* what;
    std::vector<uint8_t> orders;
    uint32_t restart;
    uint8_t lastRowEffect, lastRowParam;  // on the last row of the last order's pattern
    bool jumps;                           // the conversion adds a jump to the restart position
};

}  // namespace

TEST(RestartPosition, ASongThatRunsOffItsEndJumpsThere) {
    const RestartCase cases[] = {
        {"runs off the end", {0, 1, 2}, 1, 0, 0, true},
        {"last pattern also played earlier (copied first)", {2, 0, 1, 2}, 2, 0, 0, true},
        {"restart at the first order", {0, 1, 2}, 0, 0, 0, false},
        {"restart past the order list", {0, 1, 2}, 3, 0, 0, false},
        {"ends with its own jump back", {0, 1, 2}, 1, 0xB, 0x00, false},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerModule song = EmptySong(125, 6, 3);
        song.orders = c.orders;
        song.restartPosition = c.restart;
        TrackerCell& last = song.patterns[c.orders.back()].cells[63];
        last.effect = c.lastRowEffect;
        last.param = c.lastRowParam;
        ConversionReport report;
        const ModuleContent out = TrackerToModule(song, report);
        ASSERT_EQ(out.orders.size(), c.orders.size());
        ModulePattern end = out.patterns[out.orders.back()];
        const PatternCell& cell = end.cell(63, 0, 1);
        const bool jumps = (cell.effect1 & CellEffectMask) == kPositionJump;
        EXPECT_EQ(jumps, c.jumps);
        if (jumps) {
            EXPECT_EQ(cell.param1, c.restart);
        }
        // No other order plays the pattern that jumps.
        EXPECT_EQ(std::count(out.orders.begin(), out.orders.end(), out.orders.back()),
                  jumps ? 1 : std::count(c.orders.begin(), c.orders.end(), c.orders.back()));
        EXPECT_TRUE(report.empty()) << report.text();
    }
}
