#include <gtest/gtest.h>

#include "api/position_log.h"

namespace {

TEST(PositionLog, FindsTheTickEachFrameBelongsTo) {
    PositionLog log;
    EXPECT_EQ(log.at(100).frame, 0u);  // nothing recorded: zeros
    EXPECT_EQ(log.at(100).row, 0);

    // One tick every 10 frames, row = tick number, from frame 1000 on; more than the log keeps.
    const uint32_t ticks = PositionLogSize + 20;
    for (uint32_t i = 0; i < ticks; ++i) {
        log.record({1000 + 10 * i, i / 100, 0, 0, static_cast<uint8_t>(i), 0, 0, 0});
        const int16_t level[2] = {static_cast<int16_t>(-static_cast<int>(i)), 3};
        log.addPeaks(&level[0], &level[1], 1);
    }
    struct Case {
        uint64_t frame;
        uint32_t tick;  // the tick expected
    };
    const Case cases[] = {
        {1000 + 10 * (ticks - 1) + 500, ticks - 1},  // after the last tick: the last
        {1000 + 10 * 300, 300},                      // on a tick
        {1000 + 10 * 300 + 9, 300},                  // just before the next
        {0, 20},                                     // before every kept tick: the oldest kept
    };
    for (const Case& c : cases) {
        TickPosition at = log.at(c.frame);
        EXPECT_EQ(at.frame, 1000 + 10u * c.tick) << c.frame;
        EXPECT_EQ(at.row, static_cast<uint8_t>(c.tick)) << c.frame;
        EXPECT_EQ(at.pass, c.tick / 100) << c.frame;
        EXPECT_EQ(at.peakLeft, c.tick) << c.frame;
        EXPECT_EQ(at.peakRight, 3) << c.frame;
    }
}

}  // namespace
