#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/mix_frames_any_format.h"
#include "audio/mixing_routines.h"

namespace {

// Runs every format's table routine and the one loop over the same sample and slot and requires
// the same bits: output, buffer beyond the frames and returned position.
TEST(MixFramesAnyFormat, GivesTheBitsOfEveryTableRoutine) {
    struct Run {
        uint32_t position;
        int32_t step;
        uint32_t frames;
    };
    constexpr uint32_t Frames = 300;
    const Run runs[] = {
        {0x0400, 0x0A37, 120},              // forward, fractions of every size, to the end
        {Frames * 4096 - 1, -0x0A37, 115},  // backward from the very last position
        {0x2000, 4096, 298},                // whole frames, to the held last partner
        {0x1800, 0, 3},                     // standing still
        {0x0000, 0x123456, 1},              // one frame
    };
    std::vector<uint8_t> data(Frames * 2 * 2 + 2);
    for (uint32_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i * 97u + 13u) ^ (i >> 3));

    for (uint32_t index = 0; index < MixingRoutineCount; ++index) {
        const uint32_t k = index / InterpolationModeCount;
        const uint32_t outputChannels = (k & MixingStereoOutput) != 0 ? 2 : 1;
        Sample sample;
        sample.data = data.data();
        sample.bits = (k & Mixing16Bit) != 0 ? 16 : 8;
        sample.channels = (k & MixingStereoSample) != 0 ? 2 : 1;
        sample.flags = (k & MixingUnsigned) != 0 ? 0 : SampleSigned;
        for (const Run& run : runs) {
            SCOPED_TRACE(testing::Message() << "routine " << index << " from " << run.position
                                            << " step " << run.step);
            VoiceSlot slot;
            slot.position = run.position;
            slot.step = run.step;
            slot.end = Frames * 4096;
            slot.leftGain = 201;
            slot.rightGain = 57;
            const size_t values = (run.frames + 1) * outputChannels;
            std::vector<float> expected(values, 0.3f);
            std::vector<float> actual(values, 0.3f);
            uint32_t expectedEnd =
                MixingRoutines[index](run.position, expected.data(), &slot, &sample, run.frames);
            uint32_t actualEnd =
                MixFramesAnyFormat(index, run.position, actual.data(), &slot, &sample, run.frames);
            EXPECT_EQ(actualEnd, expectedEnd);
            EXPECT_EQ(std::memcmp(actual.data(), expected.data(), values * sizeof(float)), 0);
        }
    }
}

}  // namespace
