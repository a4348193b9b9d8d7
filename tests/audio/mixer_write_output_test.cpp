#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/converting_sound_system.h"
#include "audio/float_mixer.h"
#include "audio/play_sample.h"
#include "audio/sample.h"
#include "audio/sample_entry.h"
#include "memory/object.h"

namespace {

// A converting sound system opened for the program's output, eight voices, a FloatMixer at
// amplification 1 (gain 0.5 for 16-bit output).
class MixerWriteOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system.open(16, 44100, 2, 0));
        ASSERT_TRUE(system.setVoiceCount(8));
        FloatMixer* mixer = NewObject<FloatMixer>();
        ASSERT_NE(mixer, nullptr);
        ASSERT_TRUE(system.setMixer(mixer));
        system.getMixer()->setAmplification(1);
        system.getMixer()->setInterpolation(1);
    }

    // Opens a pass of frames stereo frames holding the values 2000, -2000, 4000, -4000, ...
    void FillPass(uint32_t frames) {
        float* buffer = system.getMixer()->beginPass(frames, 2);
        for (uint32_t i = 0; i < 2 * frames; ++i)
            buffer[i] = static_cast<float>((i / 2 + 1) * 2000) * (i % 2 == 0 ? 1.0f : -1.0f);
    }

    ConvertingSoundSystem system;
};

TEST_F(MixerWriteOutput, TwoRegionsGetLeftAndRight) {
    FillPass(3);
    int16_t left[4] = {7, 7, 7, 7}, right[4] = {7, 7, 7, 7};
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left), reinterpret_cast<uint8_t*>(right)};
    system.writeOutput(outputs, 2, 3);
    system.getMixer()->endPass();
    const int16_t expectLeft[4] = {1000, 2000, 3000, 7};
    const int16_t expectRight[4] = {-1000, -2000, -3000, 7};
    EXPECT_EQ(std::memcmp(left, expectLeft, sizeof left), 0);
    EXPECT_EQ(std::memcmp(right, expectRight, sizeof right), 0);
    EXPECT_EQ(outputs[0], reinterpret_cast<uint8_t*>(left));
}

// One region receives the frames interleaved, left then right.
TEST_F(MixerWriteOutput, OneRegionGetsInterleavedFrames) {
    FillPass(2);
    int16_t region[5] = {7, 7, 7, 7, 7};
    uint8_t* outputs[1] = {reinterpret_cast<uint8_t*>(region)};
    system.writeOutput(outputs, 1, 2);
    system.getMixer()->endPass();
    const int16_t expected[5] = {1000, -1000, 2000, -2000, 7};
    EXPECT_EQ(std::memcmp(region, expected, sizeof region), 0);
}

// The output format comes from open: 8-bit unsigned output divides by 256 more and re-centres.
TEST_F(MixerWriteOutput, EightBitUnsignedOutput) {
    ASSERT_TRUE(system.open(8, 22050, 2, 2));
    FillPass(2);
    uint8_t left[3] = {7, 7, 7}, right[3] = {7, 7, 7};
    uint8_t* outputs[2] = {left, right};
    system.writeOutput(outputs, 2, 2);
    system.getMixer()->endPass();
    // 2000 x 0.5 / 256 = 3.9 -> 3; 4000 -> 7.8 -> 7; then + 128.
    EXPECT_EQ(left[0], 131);
    EXPECT_EQ(right[0], 125);
    EXPECT_EQ(left[1], 135);
    EXPECT_EQ(right[1], 121);
    EXPECT_EQ(left[2], 7);
}

// Started from a rate callback, so that the voice starts at the first frame rendered.
bool StartConstantVoice(void*, void* user, uint32_t) {
    auto* entry = static_cast<SampleEntry*>(user);
    EXPECT_NE(playSample(entry, entry->owner, 44100, 255, 0, 0, 0, 0), nullptr);
    return false;
}

// A voice at volume 255 and pan 0 on a constant byte 64, rendered by the whole chain.
TEST_F(MixerWriteOutput, RenderedConstantByteAtFullVolumeGives8159) {
    std::vector<uint8_t> bytes(1000, 64);
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 44100, 1, 1000, bytes.data(), SampleSigned));
    sample.setLoop(1000, 0, 0);
    SampleEntry* entry = system.addSample(sample);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(system.addRateCallback(this, 10.0f, entry, &StartConstantVoice));
    std::vector<int16_t> left(3000, 7), right(3000, 7);
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left.data()),
                           reinterpret_cast<uint8_t*>(right.data())};
    ASSERT_TRUE(system.lock.Lock(true));
    system.render(outputs, 2999);
    system.lock.Unlock();
    EXPECT_EQ(system.playingVoices, 1);
    for (int i = 0; i < 2999; ++i) {
        ASSERT_EQ(left[i], 8159) << i;
        ASSERT_EQ(right[i], 8159) << i;
    }
    EXPECT_EQ(left[2999], 7);
    sample.release();
}

}  // namespace
