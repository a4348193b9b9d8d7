// Song flow commands: jumps, breaks, loops and row repeats, followed row by row at speed 1.
#include <string>
#include <utility>
#include <vector>

#include "tests/player/effect_test_fixture.h"

using E = EffectCommand;
using Kind = VoiceLogSoundSystem::Kind;

namespace {

using Position = std::pair<int, int>;  // order, row

}  // namespace

class EffectFlowTest : public EffectTest {
protected:
    // The order and row of each of the next `rows` row ticks (at speed 1). After every row the
    // row pointer must name the row that the order position and the row counter name.
    std::vector<Position> Play(int rows) {
        std::vector<Position> played;
        for (int i = 0; i < rows; ++i) {
            Tick();
            played.emplace_back(player->currentOrder, player->currentRow);
            const PatternCell* orderStart = player->PatternStartOfOrder(player->orderPos);
            EXPECT_NE(orderStart, nullptr);
            EXPECT_EQ(player->cellPtr, orderStart + player->nextRow * player->channelCount)
                << "after order " << played.back().first << " row " << played.back().second;
        }
        return played;
    }
};

// Command 21 with 0x16 goes on at row 16 of the next order's pattern.
TEST_F(EffectFlowTest, PatternBreakReadsDecimalDigits) {
    ModuleContent content = EffectModule(1, 32, 1, 2);
    content.patterns[0].cell(2, 0, 1) = EffectCell(0, 0, E::PatternBreak, 0x16);
    content.patterns[1].cell(16, 0, 1) = EffectCell(1, 61);
    Start(content);
    EXPECT_EQ(Play(5), (std::vector<Position>{{0, 0}, {0, 1}, {0, 2}, {1, 16}, {1, 17}}));
    EXPECT_EQ(Channel().note, 61u);
}

// A break to a row beyond the pattern reached starts that pattern at row 0: its cells there
// would belong to no row of it.
TEST_F(EffectFlowTest, PatternBreakPastThePatternEndStartsAtRowZero) {
    ModuleContent content = EffectModule(1, 32, 1, 2);
    content.patterns[1] = ModulePattern::Empty(8, 1);
    content.patterns[1].cell(0, 0, 1) = EffectCell(1, 49);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::PatternBreak, 0x20);
    Start(content);
    EXPECT_EQ(Play(4), (std::vector<Position>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(Channel().note, 49u);
}

// A 4-row pattern that breaks to row 8 goes on at row 8 of the 16-row pattern of the next order.
TEST_F(EffectFlowTest, PatternBreakIntoALongerPattern) {
    ModuleContent content = EffectModule(1, 16, 1, 3);
    content.patterns[0] = ModulePattern::Empty(4, 1);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::PatternBreak, 0x08);
    Start(content);
    EXPECT_EQ(Play(5), (std::vector<Position>{{0, 0}, {0, 1}, {1, 8}, {1, 9}, {1, 10}}));
}

// A jump and a break in one row: with the jump first the song goes on at the break's row of the
// jump's order; with the break first the jump's row 0 wins.
TEST_F(EffectFlowTest, JumpAndBreakInOneRow) {
    struct Case {
        E first;
        uint8_t firstParameter;
        E second;
        uint8_t secondParameter;
        Position next;
    };
    const Case cases[] = {
        {E::PositionJump, 5, E::PatternBreak, 0x08, {5, 8}},
        {E::PatternBreak, 0x08, E::PositionJump, 5, {5, 0}},
        {E::PositionJump, 3, E::PositionJump, 4, {4, 0}},
        {E::PositionJump, 9, E::PositionJump, 9, {0, 0}},  // no such order: order 0
    };
    for (const Case& c : cases) {
        ModuleContent content = EffectModule(2, 16, 1, 1);
        content.orders = {0, 0, 0, 0, 0, 0};
        content.patterns[0].cell(1, 0, 2) = EffectCell(0, 0, c.first, c.firstParameter);
        content.patterns[0].cell(1, 1, 2) = EffectCell(0, 0, c.second, c.secondParameter);
        Start(content);
        std::vector<Position> played = Play(3);
        EXPECT_EQ(played[2], c.next);
    }
}

// Start mark on row 4, end mark with 2 on row 7: rows 4 to 7 play three times, then the song
// goes on; a later end mark without a new start mark does nothing.
TEST_F(EffectFlowTest, PatternLoopPlaysThreeTimes) {
    ModuleContent content = EffectModule(1, 12, 1);
    content.patterns[0].cell(4, 0, 1) = EffectCell(0, 0, E::PatternLoop, 0);
    content.patterns[0].cell(7, 0, 1) = EffectCell(0, 0, E::PatternLoop, 2);
    content.patterns[0].cell(9, 0, 1) = EffectCell(0, 0, E::PatternLoop, 2);
    Start(content);
    std::vector<int> rows;
    for (const Position& p : Play(20)) rows.push_back(p.second);
    EXPECT_EQ(rows,
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// An end mark without a start mark, or with one left behind in another pattern, does nothing.
TEST_F(EffectFlowTest, PatternLoopNeedsAStartInThePattern) {
    ModuleContent content = EffectModule(1, 4, 1, 2);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::PatternLoop, 1);
    content.patterns[0].cell(2, 0, 1) = EffectCell(0, 0, E::PatternLoop, 0);
    content.patterns[1].cell(2, 0, 1) = EffectCell(0, 0, E::PatternLoop, 1);
    Start(content);
    EXPECT_EQ(Play(8), (std::vector<Position>{
                           {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}));
}

// Command 23 with 2: the row plays three times, its note starts once and its effects run on
// every pass. With 0 the row plays once.
TEST_F(EffectFlowTest, PatternDelayRepeatsTheRow) {
    struct Case {
        uint8_t parameter;
        std::vector<int> rows;
        uint8_t volume;
    };
    const Case cases[] = {
        {2, {0, 1, 1, 1, 2, 3}, 100 + 3 * 4},
        {1, {0, 1, 1, 2, 3, 4}, 100 + 2 * 4},
        {0, {0, 1, 2, 3, 4, 5}, 100 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule(1, 8, 1);
        content.patterns[0].cell(1, 0, 1) =
            WithVolume(EffectCell(1, 49, E::PatternDelay, c.parameter, E::FineVolumeUp, 1), 100);
        Start(content);
        std::vector<int> rows;
        for (const Position& p : Play(6)) rows.push_back(p.second);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(sound->Count(Kind::Start), 1u);
        EXPECT_EQ(Channel().volume, c.volume);
    }
}

// The repeat count is the player's: two channels holding command 23 share it.
TEST_F(EffectFlowTest, PatternDelayCountIsShared) {
    ModuleContent content = EffectModule(2, 8, 1);
    content.patterns[0].cell(1, 0, 2) = EffectCell(0, 0, E::PatternDelay, 2);
    content.patterns[0].cell(1, 1, 2) = EffectCell(0, 0, E::PatternDelay, 2);
    Start(content);
    std::vector<int> rows;
    for (const Position& p : Play(4)) rows.push_back(p.second);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 1, 2}));
}

// A row that ends a loop and repeats itself: the repeat finishes first, then the loop's jump
// applies, and the end mark counts once per visit of the row. A jump in the row wins over the
// loop end: after the repeat the song goes on at the jump's order.
TEST_F(EffectFlowTest, LoopEndAndRowRepeatInOneRow) {
    struct Case {
        const char* name;
        uint8_t loopCount;
        uint8_t repeat;
        bool jumpFirst;  // a jump to order 0 in the channel before, whose row 0 jumps back
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"loop 1, repeat 1", 1, 1, false, {0, 1, 2, 2, 1, 2, 2, 3, 0}},
        {"loop 2, repeat 1", 2, 1, false, {0, 1, 2, 2, 1, 2, 2, 1, 2, 2, 3, 0}},
        {"loop 1, repeat 2", 1, 2, false, {0, 1, 2, 2, 2, 1, 2, 2, 2, 3, 0}},
        {"jump, loop 1, repeat 1", 1, 1, true, {0, 1, 2, 2, 0, 0, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleContent content = EffectModule(2, 64, 1, 2);
        content.orders = {0, 1};
        content.patterns[0].cell(0, 0, 2) = EffectCell(0, 0, E::PositionJump, 1);
        content.patterns[1] = ModulePattern::Empty(4, 2);
        content.patterns[1].cell(1, 1, 2) = EffectCell(0, 0, E::PatternLoop, 0);
        if (c.jumpFirst) content.patterns[1].cell(2, 0, 2) = EffectCell(0, 0, E::PositionJump, 0);
        content.patterns[1].cell(2, 1, 2) =
            EffectCell(0, 0, E::PatternLoop, c.loopCount, E::PatternDelay, c.repeat);
        Start(content);
        std::vector<int> rows;
        for (const Position& p : Play(static_cast<int>(c.rows.size()) + 1))
            rows.push_back(p.second);
        rows.erase(rows.begin());  // order 0, row 0 jumps to order 1
        EXPECT_EQ(rows, c.rows);
    }
}

// Position commands of one row, across channels and in the two columns of one cell: a jump or a
// break wins over a loop end wherever it stands; between jumps and breaks the later write wins,
// a break after a jump keeping the jump's order.
TEST_F(EffectFlowTest, PositionCommandsInOneRow) {
    struct Command {
        uint32_t channel;  // a channel's second command goes into its second column
        E command;
        uint8_t parameter;
    };
    struct Case {
        const char* name;
        std::vector<Command> commands;
        Position next;
    };
    const Case cases[] = {
        {"loop end alone", {{1, E::PatternLoop, 1}}, {0, 0}},
        {"jump, loop end, break",
         {{0, E::PositionJump, 2}, {1, E::PatternLoop, 1}, {2, E::PatternBreak, 0x04}},
         {2, 4}},
        {"loop end, break", {{1, E::PatternLoop, 1}, {2, E::PatternBreak, 0x04}}, {1, 4}},
        {"break, loop end", {{1, E::PatternBreak, 0x04}, {2, E::PatternLoop, 1}}, {1, 4}},
        {"jump, break, loop end",
         {{0, E::PositionJump, 2}, {1, E::PatternBreak, 0x04}, {2, E::PatternLoop, 1}},
         {2, 4}},
        {"jump, loop end", {{0, E::PositionJump, 2}, {1, E::PatternLoop, 1}}, {2, 0}},
        {"cell: jump | break", {{0, E::PositionJump, 2}, {0, E::PatternBreak, 0x04}}, {2, 4}},
        {"cell: break | jump", {{0, E::PatternBreak, 0x04}, {0, E::PositionJump, 2}}, {2, 0}},
        {"cell: break | break", {{0, E::PatternBreak, 0x04}, {0, E::PatternBreak, 0x06}}, {1, 6}},
        {"cell: loop end | break", {{0, E::PatternLoop, 1}, {0, E::PatternBreak, 0x04}}, {1, 4}},
        {"cell: break | loop end", {{0, E::PatternBreak, 0x04}, {0, E::PatternLoop, 1}}, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleContent content = EffectModule(3, 8, 1, 3);
        for (uint32_t channel = 0; channel < 3; ++channel)
            content.patterns[0].cell(0, channel, 3) = EffectCell(0, 0, E::PatternLoop, 0);
        for (const Command& command : c.commands) {
            PatternCell& cell = content.patterns[0].cell(2, command.channel, 3);
            if (cell.effect1 == 0) {
                cell = EffectCell(0, 0, command.command, command.parameter);
            } else {
                cell.effect2 = Fx(command.command);
                cell.param2 = command.parameter;
            }
        }
        Start(content);
        EXPECT_EQ(Play(4).back(), c.next);
    }
}
