#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "audio/float_mixer.h"
#include "audio/linear_stereo_routines.h"
#include "audio/mix_frames.h"
#include "audio/mono8_stereo_linear.h"
#include "audio/mono8_stereo_linear_sse2.h"
#include "audio/sample.h"
#include "audio/voice_slot.h"

// Signed 8-bit mono samples to stereo output with linear interpolation: the routine the program
// plays through.
namespace {

class MixerLinearRoutine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mixer.reserve(16384));
        mixer.setInterpolation(1);
        mixer.setAmplification(1);
    }

    // A slot over bytes as a signed 8-bit mono sample, at full gains unless told.
    void Play(const std::vector<uint8_t>& bytes, uint32_t position, int32_t step,
              uint8_t left = 255, uint8_t right = 255) {
        data = bytes;
        ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 8363, 1, static_cast<uint32_t>(bytes.size()),
                                data.data(), SampleSigned));
        slot = VoiceSlot();
        slot.position = position;
        slot.step = step;
        slot.end = static_cast<uint32_t>(bytes.size()) * 4096;
        slot.leftGain = left;
        slot.rightGain = right;
    }

    // Mixes frames frames into a fresh pass; returns the new position.
    uint32_t Mix(uint32_t frames) {
        buffer = mixer.beginPass(frames, 2);
        mixer.written = 1;
        uint32_t position = 0;
        mixer.mixVoice(&position, buffer, &slot, &sample, frames, 2);
        return position;
    }

    FloatMixer mixer;
    std::vector<uint8_t> data;
    Sample sample;
    VoiceSlot slot;
    float* buffer = nullptr;
};

// Volume 255 at pan 0 gives gains 254 and 254; eight voices at amplification 1 give gain 0.5.
TEST_F(MixerLinearRoutine, ConstantByteAtCentreGainsConvertsTo8159) {
    Play(std::vector<uint8_t>(16, 64), 0, 4096, 254, 254);
    EXPECT_EQ(Mix(4), 4u * 4096u);
    const float expected = 16384.0f * (254.0f / 255.0f);
    EXPECT_NEAR(expected, 16319.75f, 0.01f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], expected) << i;

    int16_t left[4] = {}, right[4] = {};
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left), reinterpret_cast<uint8_t*>(right)};
    mixer.convertSplit(outputs, 2, 8, 8, 16, 0);
    mixer.endPass();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], 8159);
        EXPECT_EQ(right[i], 8159);
    }
}

TEST_F(MixerLinearRoutine, HalfwayBetween10And20Gives3840) {
    Play({0, 10, 20, 30}, 0x1800, 0);
    Mix(1);
    EXPECT_EQ(buffer[0], 3840.0f);
    EXPECT_EQ(buffer[1], 3840.0f);
    mixer.endPass();
}

// At the last frame the partner is the frame itself, not what lies behind the sample.
TEST_F(MixerLinearRoutine, LastFrameIsItsOwnPartner) {
    Play({5, 9, 100, 0x81}, 0x2800, 0);
    sample.lengthBytes = 3;
    slot.end = 3 * 4096;
    Mix(1);
    EXPECT_EQ(buffer[0], 25600.0f);
    mixer.endPass();
}

// The whole position goes through a single-precision float: at frame 4096 a fraction of
// 4095/4096 rounds up to the next whole frame, leaving the frame's own value.
TEST_F(MixerLinearRoutine, FractionLosesBitsBeyondFrame4095) {
    std::vector<uint8_t> bytes(4100, 0);
    bytes[4096] = 10;
    bytes[4097] = 50;
    Play(bytes, 0x01000FFF, 0);
    Mix(1);
    EXPECT_EQ(buffer[0], 2560.0f);
    mixer.endPass();

    Play(bytes, 0x01000800, 0);
    Mix(1);
    EXPECT_EQ(buffer[0], 7680.0f);
    mixer.endPass();
}

// A vectorised routine and the plain per-frame routine of its sample format.
struct FastPath {
    const char* name;
    uint16_t bits;
    uint16_t channels;
    MixingRoutineFunction fast;
    MixingRoutineFunction plain;
};

const FastPath FastPaths[] = {
    {"Mono8", 8, 1, &MixMono8StereoLinear, &MixMono8StereoLinearScalar},
    {"Mono8Sse2", 8, 1, &MixMono8StereoLinearSse2, &MixMono8StereoLinearScalar},
    {"Mono16", 16, 1, &MixMono16StereoLinear, &MixFrames<16, false, 1, 2, InterpolationLinear>},
    {"Stereo8", 8, 2, &MixStereo8StereoLinear, &MixFrames<8, false, 2, 2, InterpolationLinear>},
    {"Stereo16", 16, 2, &MixStereo16StereoLinear, &MixFrames<16, false, 2, 2, InterpolationLinear>},
};

void PrintTo(const FastPath& path, std::ostream* out) {
    *out << path.name;
}

class MixerLinearRoutineFast : public testing::TestWithParam<FastPath> {};

// Each vectorised routine (AVX2 where the processor has it, SSE2) and the plain per-frame routine
// give the same bits: short and long samples (the float conversion rounds beyond frame 4095 and
// positions cross 2^31), both step signs (ping-pong loops run backward), steps below and above
// one frame, runs up to and away from both ends (where loops turn), frame counts around the block
// size, assorted gains and an accumulating buffer.
TEST_P(MixerLinearRoutineFast, EqualsThePlainRoutineBitForBit) {
    const FastPath& path = GetParam();
    struct Case {
        uint32_t position;
        int32_t step;
        uint32_t frames;
    };
    std::mt19937 random(12345);
    // 0xFFFFF frames is the longest sample a slot can hold.
    for (uint32_t frameCount : {17u, 40u, 5000u, 300000u, 0xFFFFFu}) {
        SCOPED_TRACE(testing::Message() << frameCount << " frames");
        std::vector<uint8_t> data(frameCount * path.channels * (path.bits / 8));
        for (auto& byte : data) byte = static_cast<uint8_t>(random());
        Sample sample;
        ASSERT_TRUE(sample.init(SampleEncodingPcm, path.bits, 8363, path.channels,
                                static_cast<uint32_t>(data.size()), data.data(), SampleSigned));
        const uint32_t end = frameCount * 4096;

        // Runs through the whole sample forward and backward end on its last frame.
        std::vector<Case> cases = {{0, 4096, 0},
                                   {0, 4096, 1},
                                   {0x123, 777, 3},
                                   {0x123, 777, 8},
                                   {0x123, 777, 9},
                                   {end - 1, -777, 15},
                                   {end - 1, -4096, frameCount},
                                   {0, 4096, frameCount},
                                   {0x123, 5000, (end - 1 - 0x123) / 5000 + 1}};
        if (frameCount >= 0x80000)
            cases.insert(cases.end(), {{0x7FFF0000, 4096, 2048},
                                       {0x7FFFFC00, 1, 2048},
                                       {0x80000123, 16384, 1999},
                                       {0x80001000, -4096, 2048},
                                       {end - 0x2000, -13, 2048},
                                       {0x00800FFF, -777, 1234},
                                       {0x00FFF000, 4095, 2048},
                                       {0x01000800, -4097, 2048}});
        for (int i = 0; i < 300; ++i) {
            int32_t step = static_cast<int32_t>(random() % (i % 3 == 0 ? 60000 : 17000)) + 1;
            uint32_t frames = random() % 2049;
            uint64_t span = static_cast<uint64_t>(step) * frames;
            if (span >= end) {
                frames = static_cast<uint32_t>((end - 1) / static_cast<uint64_t>(step));
                span = static_cast<uint64_t>(step) * frames;
            }
            uint32_t start = static_cast<uint32_t>(random() % (end - span));
            if (i % 2 == 0)
                cases.push_back({start, step, frames});
            else
                cases.push_back({static_cast<uint32_t>(start + span), -step, frames});
        }

        std::vector<float> fast(2 * frameCount + 2 * 2049 + 1), plain(fast.size());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.position << " step " << std::dec
                                            << c.step << " frames " << c.frames);
            VoiceSlot slot;
            slot.position = c.position;
            slot.step = c.step;
            slot.end = end;
            slot.leftGain = static_cast<uint8_t>(random());
            slot.rightGain = static_cast<uint8_t>(random());
            for (size_t i = 0; i < 2 * c.frames + 1; ++i)
                fast[i] = plain[i] =
                    static_cast<float>(static_cast<int32_t>(random() % 200001) - 100000) / 7.0f;
            uint32_t fastEnd = path.fast(c.position, fast.data(), &slot, &sample, c.frames);
            uint32_t plainEnd = path.plain(c.position, plain.data(), &slot, &sample, c.frames);
            EXPECT_EQ(fastEnd, plainEnd);
            ASSERT_EQ(std::memcmp(fast.data(), plain.data(), (2 * c.frames + 1) * sizeof(float)),
                      0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MixerLinearRoutineFast, testing::ValuesIn(FastPaths),
                         [](const testing::TestParamInfo<FastPath>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
