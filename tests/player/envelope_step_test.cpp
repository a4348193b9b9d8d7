/*
 * Drives StepEnvelope one tick at a time over hand-built point lists and checks the values it
 * returns: straight-line steps between points, a hold at the sustain point while the key is on, a
 * jump back at a loop end, and indexes kept within the stored points. The Envelope helper owns a
 * fixed point array and an EnvelopeState that refers to it. Each test adjusts state fields and
 * then calls Run, which carries the same state from call to call. A disabled state returns the
 * caller's default value and is left unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/envelope_state.h"
#include "player/channel_output.h"
#include "player/module_format.h"

namespace {

// state.points refers to this object's own array, so a copy of an Envelope would go on reading the
// original's points.
struct Envelope {
    EnvelopePoint points[EnvelopePointCount] = {};
    EnvelopeState state = {};

    // The list must hold at most EnvelopePointCount points, the size of the array it is copied
    // into; nextPoint starts at 1 so the first segment runs from point 0 to point 1.
    explicit Envelope(std::vector<EnvelopePoint> list) {
        for (size_t i = 0; i < list.size(); ++i) points[i] = list[i];
        state.enabled = 1;
        state.pointCount = static_cast<uint8_t>(list.size());
        state.nextPoint = 1;
        state.points = points;
    }
    // Each call continues from the state the last call left, so a test can step with the key on
    // and then release it. The 255 passed in is what a disabled envelope returns, and results are
    // read as signed 16-bit values so negative points come back negative.
    std::vector<int> Run(int ticks, uint8_t keyOn = 1) {
        std::vector<int> values;
        for (int i = 0; i < ticks; ++i)
            values.push_back(static_cast<int16_t>(StepEnvelope(state, keyOn, 255)));
        return values;
    }
};

TEST(StepEnvelope, RampsBetweenPointsThenHoldsTheLastValue) {
    Envelope envelope({{0, 0}, {4, 255}});
    // The step from point 0 is truncated: 255 * 1 / 4 = 63.75 gives 63, then 127 and 191; from
    // tick 4 on the value stays 255 with both indexes on the last point.
    EXPECT_EQ(envelope.Run(8), (std::vector<int>{0, 63, 127, 191, 255, 255, 255, 255}));
    EXPECT_EQ(envelope.state.currentPoint, 1);
    EXPECT_EQ(envelope.state.nextPoint, 1);
}

TEST(StepEnvelope, NegativeValuesInterpolateTowardZero) {
    Envelope envelope({{0, -128}, {3, 0}, {6, 127}});
    // The expected values match truncating the offset from the earlier point: -128 + 128 * 1 / 3 =
    // -128 + 42 = -86, then -128 + 85 = -43, and 0 + 127 * 1 / 3 = 42.
    EXPECT_EQ(envelope.Run(8), (std::vector<int>{-128, -86, -43, 0, 42, 84, 127, 127}));
}

// Points are module data: ticks and values may span the whole signed 16-bit range, and the
// position may run far past the next point's tick, without the product overflowing.
TEST(StepEnvelope, ExtremePointsInterpolateWithoutOverflow) {
    struct Case {
        EnvelopePoint first, second;
        uint16_t position;
        int value;
    };
    // First case: the position is 62768 ticks past the first point, so -32768 + 65535 * 62768 /
    // 65535 = 30000; the second falls at the same slope to 32767 - 62768 = -30001; in the last two
    // the position lies past the second tick and the result is the line's value cut to its low 16
    // bits.
    const Case cases[] = {
        {{-32768, -32768}, {32767, 32767}, 30000, 30000},
        {{-32768, 32767}, {32767, -32768}, 30000, -30001},
        {{-32768, -32768}, {32767, 32767}, 65535, static_cast<int16_t>(65535)},
        {{0, -32768}, {1, 32767}, 40000, -7232},  // low 16 bits of -32768 + 40000 * 65535
    };
    for (const Case& c : cases) {
        Envelope envelope({c.first, c.second});
        // Setting the position before the first step starts the ramp partway along the segment.
        envelope.state.position = c.position;
        EXPECT_EQ(envelope.Run(1), (std::vector<int>{c.value})) << c.position;
    }
}

TEST(StepEnvelope, SustainHoldsWhileTheKeyIsOnThenContinues) {
    Envelope envelope({{0, 0}, {4, 200}, {8, 100}});
    envelope.state.sustainEnabled = 1;
    envelope.state.sustainPoint = 1;
    EXPECT_EQ(envelope.Run(8), (std::vector<int>{0, 50, 100, 150, 200, 200, 200, 200}));
    // After release the value is 200 for one more tick, then falls by 100 / 4 per tick to point 2
    // and stays at 100.
    EXPECT_EQ(envelope.Run(6, 0), (std::vector<int>{200, 175, 150, 125, 100, 100}));
}

TEST(StepEnvelope, LoopJumpsBackWithoutReturningTheLoopEndValue) {
    Envelope envelope({{0, 0}, {2, 100}, {4, 200}, {6, 0}});
    envelope.state.loopEnabled = 1;
    envelope.state.loopStartPoint = 1;
    envelope.state.loopEndPoint = 2;
    // Reaching point 2 at tick 4 sends the position back to point 1 at tick 2, so 200 never
    // appears and the output cycles 100, 150.
    EXPECT_EQ(envelope.Run(9), (std::vector<int>{0, 50, 100, 150, 100, 150, 100, 150, 100}));
}

TEST(StepEnvelope, SustainInsideALoopHoldsThere) {
    Envelope envelope({{0, 0}, {2, 100}, {4, 200}});
    envelope.state.loopEnabled = 1;
    envelope.state.loopStartPoint = 0;
    envelope.state.loopEndPoint = 2;
    envelope.state.sustainEnabled = 1;
    envelope.state.sustainPoint = 1;
    EXPECT_EQ(envelope.Run(5), (std::vector<int>{0, 50, 100, 100, 100}));
    // Released, it returns 100 once more, then 150, and on reaching the loop end at tick 4 goes
    // back to point 0 and returns 0 rather than 200.
    EXPECT_EQ(envelope.Run(4, 0), (std::vector<int>{100, 150, 0, 50}));
}

TEST(StepEnvelope, ADisabledEnvelopeReturnsTheDefaultAndStaysUntouched) {
    Envelope envelope({{0, 10}, {4, 20}});
    envelope.state.enabled = 0;
    envelope.state.position = 3;
    EnvelopeState before = envelope.state;
    // The third argument comes back as is for either key state, and the memcmp below shows that no
    // field moved.
    EXPECT_EQ(StepEnvelope(envelope.state, 1, 255), 255);
    EXPECT_EQ(StepEnvelope(envelope.state, 0, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &envelope.state, sizeof(before)), 0);
}

TEST(StepEnvelope, PointIndexesPastTheStoredPointsAreHeldAtTheLast) {
    std::vector<EnvelopePoint> points;
    for (int16_t i = 0; i < 12; ++i)
        points.push_back({static_cast<int16_t>(i * 2), static_cast<int16_t>(i * 10)});
    Envelope envelope(points);
    // pointCount claims 40 points and the loop runs to point 30 while only 12 are set; every value
    // must stay within the 0..110 span of the set points, point 10 is reached at tick 20 with 100,
    // and the run ends on point 11's value of 110.
    envelope.state.pointCount = 40;
    envelope.state.loopEnabled = 1;
    envelope.state.loopStartPoint = 10;
    envelope.state.loopEndPoint = 30;
    std::vector<int> values = envelope.Run(60);
    for (int value : values) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 110);
    }
    EXPECT_EQ(values[20], 100);
    EXPECT_EQ(values.back(), 110);
}

}  // namespace
