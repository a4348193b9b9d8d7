#include <gtest/gtest.h>

#include "audio/output_gain.h"

namespace {

TEST(MixerOutputGain, AmplificationStepsForSixteenBitOutput) {
    struct Case {
        int8_t amplification;
        uint16_t voices;
        float gain;
    };
    const Case cases[] = {
        {1, 8, 0.5f},          {0, 8, 1.0f / 8.0f},      {2, 8, 1.0f},
        {-1, 8, 1.0f / 32.0f}, {-2, 8, 1.0f / 64.0f},    {0, 1, 1.0f},
        {127, 1, 508.0f},      {-128, 1, 1.0f / 512.0f}, {1, 0, 4.0f},  // no voices counts as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.amplification) << " " << c.voices);
        EXPECT_EQ(OutputGain(c.amplification, 16, c.voices), c.gain);
    }
}

TEST(MixerOutputGain, EightBitOutputDividesBy256More) {
    EXPECT_EQ(OutputGain(1, 8, 8), 0.5f / 256.0f);
    EXPECT_EQ(OutputGain(-1, 8, 2), 1.0f / 2048.0f);
}

// Single precision throughout: the reciprocal of the voice count is rounded before it is scaled.
TEST(MixerOutputGain, ReciprocalIsTakenInSinglePrecision) {
    EXPECT_EQ(OutputGain(3, 16, 7), 12.0f * (1.0f / 7.0f));
}

}  // namespace
