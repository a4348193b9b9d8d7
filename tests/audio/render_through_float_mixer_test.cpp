#include <gtest/gtest.h>

#include <vector>

#include "audio/float_mixer.h"
#include "audio/play_sample.h"
#include "memory/object.h"
#include "tests/support/audio_harness.h"

namespace {

// The whole chain as the program builds it: FloatMixer, linear interpolation, amplification 1,
// eight voices, 16-bit split output.
class RenderThroughFloatMixer : public ::testing::Test {
protected:
    RenderThroughFloatMixer() {
        AudioHarness::Options options;
        options.recordingMixer = false;
        harness = std::make_unique<AudioHarness>(options);
        harness->system->setMixer(NewObject<FloatMixer>());
        harness->system->getMixer()->setInterpolation(1);
        harness->system->getMixer()->setAmplification(1);
    }

    // The output of one voice at gains 254 reading sample value v at a whole frame: v x 256
    // scaled by the gain 254 / 255, then by the output gain 4 / 8.
    static int16_t Expected(int8_t value) {
        const float gain = 254.0f / 255.0f;
        float mixed = static_cast<float>(value * 256) * gain;
        return static_cast<int16_t>(mixed * 0.5f);
    }

    std::unique_ptr<AudioHarness> harness;
};

TEST_F(RenderThroughFloatMixer, AForwardLoopWrapsInTheOutput) {
    std::vector<int8_t> ramp(40);
    for (int i = 0; i < 40; ++i) ramp[i] = static_cast<int8_t>(3 * i - 60);
    SampleEntry* entry = harness->addSample(ramp, 44100, 30, 40);
    ASSERT_NE(playSample(entry, harness->system, 0, 255, 0, 0, 0, 0), nullptr);
    harness->render(3000);  // more than one pass
    for (uint32_t i = 0; i < 3000; ++i) {
        uint32_t frame = i < 40 ? i : 30 + (i - 40) % 10;
        ASSERT_EQ(harness->left[i], Expected(ramp[frame])) << i;
        ASSERT_EQ(harness->right[i], harness->left[i]) << i;
    }
}

TEST_F(RenderThroughFloatMixer, AnEndedVoiceLeavesSilence) {
    SampleEntry* entry = harness->addSample(std::vector<int8_t>(100, 64));
    ASSERT_NE(playSample(entry, harness->system, 0, 255, 0, 0, 0, 1), nullptr);
    harness->render(200);
    for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(harness->left[i], i < 100 ? 8159 : 0) << i;
    EXPECT_EQ(harness->system->allocatedVoices, 0);
}

}  // namespace
