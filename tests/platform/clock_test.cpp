/*
 * Drives the platform clock with a fake 10 MHz counter installed through ClockUseCounter.
 * ClockInit then records a known frequency and start value, so the conversions of counts since
 * that start into milliseconds and microseconds can be checked exactly. TearDown removes the fake
 * and calls ClockInit again, so later tests run on the default counter.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

int64_t fakeCount = 0;
int64_t FakeFrequency() {
    return 10000000;
}
int64_t FakeRead() {
    return fakeCount;
}
const CounterSource fakeCounter = {FakeFrequency, FakeRead};

class ClockTest : public testing::Test {
protected:
    void SetUp() override { ClockUseCounter(&fakeCounter); }
    void TearDown() override {
        ClockUseCounter(nullptr);
        ClockInit();
    }
};

TEST_F(ClockTest, CountsSinceInitAreConvertedWithTheSinglePrecisionFactors) {
    struct Case {
        int64_t counts;
        uint32_t millis;
        uint64_t micros;
    };
    // At 10 MHz, 12345 counts are 1.2345 ms and 1234.5 microseconds, so both are truncated, to 1
    // and 1234.
    const Case cases[] = {
        {0, 0, 0},
        {12345, 1, 1234},
        {9999, 0, 999},
        // The single-precision factors: 1000/f rounds below 1e-4, 1e6/f above 0.1.
        {10000000, 999, 1000000},
        {36000000000, 3599999, 3600000053},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        // A nonzero start shows the conversions use counts since ClockInit, not the raw counter
        // value.
        fakeCount = 777777;
        ClockInit();
        EXPECT_EQ(GetClock().frequency, 10000000);
        EXPECT_EQ(GetClock().start, 777777);
        fakeCount += c.counts;
        EXPECT_EQ(ClockCounter(), 777777 + c.counts);
        EXPECT_EQ(ClockMilliseconds(), c.millis);
        EXPECT_EQ(ClockMicroseconds(), c.micros);
    }
}

TEST_F(ClockTest, MillisecondsWrapModulo2To32) {
    fakeCount = 0;
    ClockInit();
    fakeCount = 500000000000000;  // 5e10 ms at this rate, beyond 32 bits
    uint64_t exact =
        static_cast<uint64_t>(static_cast<double>(fakeCount) * GetClock().millisPerCount);
    EXPECT_GT(exact, 0xFFFFFFFFull);
    EXPECT_EQ(ClockMilliseconds(), static_cast<uint32_t>(exact));
}

TEST_F(ClockTest, PerformanceCounterRunsForward) {
    ClockUseCounter(nullptr);
    ClockInit();
    EXPECT_GT(GetClock().frequency, 0);
    uint64_t a = ClockMicroseconds();
    uint64_t b = ClockMicroseconds();
    EXPECT_LE(a, b);
    EXPECT_LT(ClockMilliseconds(), 1000u);  // the origin is the ClockInit just made
}

}  // namespace
