/*
 * Tests the song clock, which turns ticks into rows and order steps. Speed sets the ticks per row,
 * with 0 acting like 1. In the order list, 254 is skipped, and 255 ends the song unless
 * EndMarkerSkipped passes it over. An entry naming no pattern flags a restart, and after the last
 * row has played in full, the song wraps through a full reset. ChangeTempo re-registers the
 * callback rate as TickRate(tempo), which is tempo × 2 / 5, and keeps the old rate when the sound
 * system refuses one below one tick per second.
 */
#include "player/tick_rate.h"
#include "player_fixture.h"

namespace {

struct SpeedCase {
    uint8_t speed;
    std::vector<int> rowTicks;  // 1-based indexes of the ticks that play a row, among the first 7
};

class SongClockSpeed : public PlayerTest, public ::testing::WithParamInterface<SpeedCase> {};

// A tick counts as a row tick when it changes rowTickCount. Only the first 7 ticks are watched.
TEST_P(SongClockSpeed, RowTicksFollowTheSpeed) {
    ModuleContent content = SongModule(1, 16);
    content.initialSpeed = GetParam().speed;
    Load(content);
    std::vector<int> rowTicks;
    for (int i = 1; i <= 7; ++i) {
        uint32_t before = player->rowTickCount;
        Tick();
        if (player->rowTickCount != before) {
            rowTicks.push_back(i);
            // Every row tick leaves the tick counter at 0.
            EXPECT_EQ(player->tick, 0);
        }
    }
    EXPECT_EQ(rowTicks, GetParam().rowTicks);
    // Row 0 plays on tick 1, so the current row is one less than the number of row ticks.
    EXPECT_EQ(player->currentRow, GetParam().rowTicks.size() - 1);
}

// Speeds 0 and 1 both give one row per tick. Speed 3 plays rows on ticks 1, 4 and 7, and speed 255
// plays no second row within 7 ticks.
INSTANTIATE_TEST_SUITE_P(Speeds, SongClockSpeed,
                         ::testing::Values(SpeedCase{0, {1, 2, 3, 4, 5, 6, 7}},
                                           SpeedCase{1, {1, 2, 3, 4, 5, 6, 7}},
                                           SpeedCase{3, {1, 4, 7}}, SpeedCase{6, {1, 7}},
                                           SpeedCase{255, {1}}));

TEST_F(PlayerTest, InitialSpeed255PlaysRowZeroOnTheFirstTickThenCountsEffectTicks) {
    ModuleContent content = SongModule(1, 4);
    content.initialSpeed = 255;
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    Load(content);
    Tick();
    EXPECT_EQ(player->rowTickCount, 1u);
    EXPECT_EQ(player->currentRow, 0);
    EXPECT_NE(Channel().voice, nullptr);
    // After 1 + 254 ticks the counter reads 254, and row 0 is still playing.
    Tick(254);
    EXPECT_EQ(player->tick, 254);
    EXPECT_EQ(player->rowTickCount, 1u);
    // Tick 256 completes 255 ticks for row 0, so row 1 begins.
    Tick();
    EXPECT_EQ(player->currentRow, 1);
}

struct OrderCase {
    const char* name;
    std::vector<uint32_t> orders;
    uint32_t songFlags;
    std::vector<int> patternsPlayed;  // currentPattern of the first row ticks, one-row patterns
};

class SongClockOrders : public PlayerTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SongClockOrders, MarkersAreSkippedOrEndTheSong) {
    // There are three one-row patterns, and at speed 1 every tick plays the next order's pattern.
    ModuleContent content = SongModule(1, 1, 3, LinearMode | GetParam().songFlags);
    content.orders = GetParam().orders;
    content.initialSpeed = 1;
    Load(content);
    std::vector<int> played;
    for (size_t i = 0; i < GetParam().patternsPlayed.size(); ++i) {
        Tick();
        played.push_back(player->currentPattern);
    }
    EXPECT_EQ(played, GetParam().patternsPlayed);
}

// The trailing 254 in SkipMarkers is also skipped before the wrap. In EndMarkerEnds, pattern 2
// after the 255 is never reached. With EndMarkerSkipped, the 255 is passed over like 254, and a
// final 255 wraps straight back to order 0.
INSTANTIATE_TEST_SUITE_P(
    Orders, SongClockOrders,
    ::testing::Values(
        OrderCase{"Plain", {0, 1, 2}, 0, {0, 1, 2, 0, 1}},
        OrderCase{"SkipMarkers", {0, 254, 254, 2, 254}, 0, {0, 2, 0, 2}},
        OrderCase{"EndMarkerEnds", {0, 1, 255, 2}, 0, {0, 1, 0, 1, 0}},
        OrderCase{"EndMarkerPassedOverWithBit2", {0, 1, 255, 2}, EndMarkerSkipped, {0, 1, 2, 0, 1}},
        OrderCase{"EndMarkerLastWithBit2", {0, 255}, EndMarkerSkipped, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<OrderCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

// The loader accepts order entries that name no pattern (7 of two patterns, 256 past the markers);
// reaching one restarts the song.
TEST_F(PlayerTest, AnOrderEntryNamingNoPatternRestartsTheSong) {
    ModuleContent content = SongModule(1, 1, 2);
    content.orders = {0, 7, 1, 256};
    content.initialSpeed = 1;
    Load(content);
    // Row 0 plays order 0. The next entry, 7, names no pattern, so a restart is flagged at once.
    Tick();
    EXPECT_EQ(player->currentOrder, 0);
    EXPECT_EQ(player->restartPending, 1);
    EXPECT_EQ(player->orderPos, 0);
    // The second tick replays order 0 after the restart. Orders 1 and 256 never play.
    Tick();
    EXPECT_EQ(player->currentOrder, 0);
    EXPECT_EQ(player->currentPattern, 0);
    EXPECT_EQ(player->rowTickCount, 2u);
}

TEST_F(PlayerTest, TheLastRowPlaysInFullThenTheWrapResetsTheSong) {
    ModuleContent content = SongModule(1, 2, 1);
    content.initialSpeed = 3;
    content.initialTempo = 125;
    content.initialGlobalVolume = 200;
    // Row 0 lowers the global volume from 200 to 50, and row 1 changes both tempo and speed. This
    // shows that the reset restores the initial values and that row 0's command runs again
    // afterwards.
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49, EffectCommand::SetGlobalVolume, 50);
    content.patterns[0].cell(1, 0, 1) =
        SongCell(0, 0, EffectCommand::SetTempo, 150, EffectCommand::SetSpeed, 4);
    Load(content);
    player->play();
    ASSERT_NE(TickCallback(), nullptr);
    Tick(3);  // row 0
    EXPECT_EQ(player->globalVolume, 50);
    Tick();  // row 1: the song runs off its end
    EXPECT_EQ(player->currentRow, 1);
    EXPECT_EQ(player->restartPending, 1);
    EXPECT_EQ(player->tempo, 150);
    // 150 × 2 / 5 = 60.
    EXPECT_FLOAT_EQ(TickCallback()->rate, 60.0f);
    Voice* voice = Channel().voice;
    ASSERT_NE(voice, nullptr);
    // The song's end does not cut the last row short: it runs four ticks at its new speed before
    // the wrap.
    Tick(3);  // the rest of the last row, at its new speed 4
    EXPECT_EQ(player->currentRow, 1);
    EXPECT_EQ(player->tick, 3);
    EXPECT_EQ(Channel().voice, voice);
    Tick();  // the wrap: a full reset, then order 0, row 0
    EXPECT_EQ(player->restartPending, 0);
    EXPECT_EQ(player->currentOrder, 0);
    EXPECT_EQ(player->currentRow, 0);
    EXPECT_EQ(player->speed, 3);
    EXPECT_EQ(player->tempo, 125);
    // 125 × 2 / 5 = 50, the initial tempo's rate.
    EXPECT_FLOAT_EQ(TickCallback()->rate, 50.0f);
    EXPECT_EQ(player->globalVolume, 50);  // row 0 ran its command again after the reset
    EXPECT_NE(Channel().voice, nullptr);
}

TEST_F(PlayerTest, TheResetRestoresTuningsAndChannelDefaults) {
    ModuleContent content = SongModule(2, 1, 1);
    content.channelDefaults = {-64, 100};
    Load(content);
    // Sample tuning and channel fields are changed by hand so that ResetSong visibly restores
    // them: tuning to 128, panning to the channel defaults and volume to 0.
    player->sampleInfos[0].tuning = 77;
    Channel(0).panning = 5;
    Channel(1).volume = 9;
    player->ResetSong();
    EXPECT_EQ(player->sampleInfos[0].tuning, 128u);
    EXPECT_EQ(Channel(0).panning, -64);
    EXPECT_EQ(Channel(1).panning, 100);
    EXPECT_EQ(Channel(1).volume, 0);
    // The tick counter is reset to initialSpeed.
    EXPECT_EQ(player->tick, player->initialSpeed);
}

TEST_F(PlayerTest, TempoBelowOneTickPerSecondKeepsThePreviousRate) {
    Load(SongModule());
    player->play();
    ASSERT_NE(TickCallback(), nullptr);
    // The tempo field takes the new value even though the callback keeps the previous 50 Hz rate.
    player->ChangeTempo(2);  // 0.8 Hz: refused by the sound system
    EXPECT_EQ(player->tempo, 2);
    EXPECT_FLOAT_EQ(TickCallback()->rate, 50.0f);
    player->ChangeTempo(110);
    EXPECT_FLOAT_EQ(TickCallback()->rate, 44.0f);
}

// The rate is the double-precision tempo * 2 / 5 rounded to single precision, for every tempo.
TEST(TickRate, EqualsTheDoubleQuotientRoundedToFloat) {
    // The loop counter is 32 bits wide so that the bound UINT16_MAX can be reached without
    // wrapping. ASSERT stops at the first mismatch and reports that tempo.
    for (uint32_t tempo = 0; tempo <= UINT16_MAX; ++tempo)
        ASSERT_EQ(TickRate(static_cast<uint16_t>(tempo)), static_cast<float>(tempo * 2.0 / 5.0))
            << tempo;
    // 125 × 2 / 5 is exactly 50.
    EXPECT_EQ(TickRate(125), 50.0f);
}

}  // namespace
