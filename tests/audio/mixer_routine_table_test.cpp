/*
 * Checks every entry of the mixing-routine table against a reference that decodes the sample byte
 * by byte. Each index is turned into a sample format and an interpolation mode, and a short sample
 * in that format is mixed by FloatMixer over forward, backward, whole-step and standing runs. The
 * output is then compared frame by frame: nearest and linear modes must match bit for bit, the
 * cubic only within a tolerance. Two smaller tests pin the index that MixingRoutineIndex computes
 * from a Sample, and show that a format with no routine leaves the buffer untouched while the
 * position still advances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/float_mixer.h"
#include "audio/mixing_routines.h"
#include "audio/sample.h"
#include "audio/voice_slot.h"

namespace {

// One entry of the mixing-routine table, read from its index the way the table is laid out.
struct RoutineFormat {
    bool isUnsigned;
    bool sixteenBit;
    uint16_t outputChannels;
    uint16_t sampleChannels;
    uint32_t interpolation;
};

// The index packs the format as k * 3 + mode: bit 0 of k is unsigned, bit 1 is 16-bit, bit 2 is
// stereo output and bit 3 is a stereo sample. For example, 13 gives k = 4 and mode 1: a signed
// 8-bit mono sample mixed to stereo with linear interpolation.
RoutineFormat FormatOfIndex(uint32_t index) {
    uint32_t k = index / 3;
    return {(k & 1) != 0, (k & 2) != 0, static_cast<uint16_t>((k & 4) != 0 ? 2 : 1),
            static_cast<uint16_t>((k & 8) != 0 ? 2 : 1), index % 3};
}

// A short sample: nine frames of bytes with both extremes and assorted values.
constexpr uint32_t SampleFrames = 9;

std::vector<uint8_t> SampleBytes(const RoutineFormat& format) {
    const uint8_t pattern[] = {0x00, 0x7F, 0x80, 0xFF, 0x13, 0xC4, 0x5A, 0x21, 0xE8, 0x9D,
                               0x37, 0x01, 0xFE, 0x64, 0xB2, 0x48, 0x8C, 0x70, 0x05, 0xDB};
    uint32_t bytes = SampleFrames * format.sampleChannels * (format.sixteenBit ? 2 : 1);
    std::vector<uint8_t> data;
    // The pattern is stepped by 7, which shares no factor with its 20 entries, so every entry is
    // visited before any repeats and unlike values sit side by side.
    for (uint32_t i = 0; i < bytes; ++i) data.push_back(pattern[(i * 7) % sizeof pattern]);
    data.push_back(0x7F);  // beyond the sample: never read
    data.push_back(0x7F);
    return data;
}

// A value on the 16-bit scale, decoded byte by byte.
float ReferenceValue(const std::vector<uint8_t>& data, const RoutineFormat& format, uint32_t frame,
                     uint32_t channel) {
    uint32_t index = frame * format.sampleChannels + channel;
    int32_t value;
    // 8-bit values are moved to the 16-bit scale by multiplying by 256. Signed 0xFF is -1 and
    // becomes -256; unsigned 0xFF is 127 and becomes 32512.
    if (!format.sixteenBit) {
        value = data[index];
        if (format.isUnsigned)
            value -= 128;
        else if (value >= 128)
            value -= 256;
        value *= 256;
    } else {
        // Little-endian, low byte first: bytes 0x00, 0x80 give 32768, which is -32768 when signed
        // or 0 when unsigned.
        value = data[2 * index] + 256 * data[2 * index + 1];
        if (format.isUnsigned)
            value -= 32768;
        else if (value >= 32768)
            value -= 65536;
    }
    return static_cast<float>(value);
}

// Channel value at a position: modes 0 and 1 in the routines' own single-precision steps, so they
// must match exactly; the cubic in double precision from the Hermite basis functions.
double ReferenceChannel(const std::vector<uint8_t>& data, const RoutineFormat& format,
                        uint32_t position, uint32_t channel) {
    const uint32_t last = SampleFrames - 1;
    // Positions are fixed point with 4096 steps per frame, so 0x0400 is frame 0 at fraction 0.25.
    // j picks the frame and f holds the fraction, computed in float as the routines do.
    uint32_t j = position / 4096;
    float x = static_cast<float>(position) / 4096.0f;
    float f = x - std::trunc(x);
    float p1 = ReferenceValue(data, format, j, channel);
    if (format.interpolation == 0) return p1;
    // A partner past the last frame is held at the last frame, so the two bytes after the sample
    // never enter the result.
    float p2 = ReferenceValue(data, format, std::min(j + 1, last), channel);
    if (format.interpolation == 1) return p1 + f * (p2 - p1);
    // Before frame 0 the cubic holds frame 0 as its outer partner, just as it holds the last frame
    // at the other end.
    double p0 = ReferenceValue(data, format, j == 0 ? 0 : j - 1, channel);
    double p3 = ReferenceValue(data, format, std::min(j + 2, last), channel);
    double t = f;
    // Each tangent is half the difference of the neighbours on either side (Catmull-Rom), so the
    // curve gives p1 at f = 0 and approaches p2 as f nears 1.
    double m1 = (p2 - p0) / 2;
    double m2 = (p3 - p1) / 2;
    double h00 = 2 * t * t * t - 3 * t * t + 1;
    double h10 = t * t * t - 2 * t * t + t;
    double h01 = -2 * t * t * t + 3 * t * t;
    double h11 = t * t * t - t * t;
    return h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2;
}

// One call of mixVoice: the starting position, the signed step added per output frame, and the
// frame count. The first run reads 1024 + 13 x 2615 = 35019, inside frame 8, last. The backward
// run ends at 36863 - 14 x 2615 = 253, inside frame 0. The third steps whole frames from frame 2,
// and the last stands still at frame 1.5.
struct MixRun {
    uint32_t position;
    int32_t step;
    uint32_t frames;
};

// Forward from inside frame 0 to the last frame, and backward from the last frame to frame 0:
// both ends, the held partners and fractions of every size are crossed.
const MixRun Runs[] = {
    {0x0400, 0x0A37, 14},
    {SampleFrames * 4096 - 1, -0x0A37, 15},
    {0x2000, 4096, 7},
    {0x1800, 0, 3},
};

// Unequal left and right gains make a swapped channel show up in the comparison.
constexpr uint8_t LeftGain = 200;
constexpr uint8_t RightGain = 77;
constexpr float Prior = 0.25f;  // what the buffer held before: routines add to it

TEST(MixerRoutineTable, EveryRoutineMatchesThePlainReference) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(16384));
    for (uint32_t index = 0; index < MixingRoutineCount; ++index) {
        const RoutineFormat format = FormatOfIndex(index);
        SCOPED_TRACE(testing::Message()
                     << "routine " << index << ": unsigned " << format.isUnsigned << ", 16-bit "
                     << format.sixteenBit << ", output channels " << format.outputChannels
                     << ", sample channels " << format.sampleChannels << ", interpolation "
                     << format.interpolation);
        std::vector<uint8_t> data = SampleBytes(format);
        Sample sample;
        // The length given excludes the two bytes appended after the sample, and a flag of 0 makes
        // the sample unsigned.
        ASSERT_TRUE(sample.init(SampleEncodingPcm, format.sixteenBit ? 16 : 8, 44100,
                                format.sampleChannels,
                                SampleFrames * format.sampleChannels * (format.sixteenBit ? 2 : 1),
                                data.data(), format.isUnsigned ? 0 : SampleSigned));
        mixer.setInterpolation(format.interpolation);

        for (const MixRun& run : Runs) {
            SCOPED_TRACE(testing::Message() << "from " << run.position << " step " << run.step);
            VoiceSlot slot;
            slot.position = run.position;
            slot.step = run.step;
            slot.end = SampleFrames * 4096;
            slot.leftGain = LeftGain;
            slot.rightGain = RightGain;

            const uint32_t channels = format.outputChannels;
            // One frame more than is mixed is opened, so that the check after the loop can show
            // nothing is written past the mixed frames.
            float* buffer = mixer.beginPass(run.frames + 1, channels);
            for (uint32_t i = 0; i < (run.frames + 1) * channels; ++i) buffer[i] = Prior;
            uint32_t newPosition = 0;
            // mixVoice is expected to return the pointer it was given for the new position.
            EXPECT_EQ(mixer.mixVoice(&newPosition, buffer, &slot, &sample, run.frames, channels),
                      &newPosition);
            // The product is taken in unsigned arithmetic. For the backward run, 36863 + 15 x
            // (-2615) goes below zero and wraps to 2^32 - 2362, and the routine must wrap the same
            // way.
            EXPECT_EQ(newPosition, run.position + run.frames * static_cast<uint32_t>(run.step));

            const float lg = LeftGain / 255.0f;
            const float rg = RightGain / 255.0f;
            uint32_t position = run.position;
            for (uint32_t n = 0; n < run.frames; ++n, position += run.step) {
                double left = ReferenceChannel(data, format, position, 0);
                double right =
                    format.sampleChannels == 2 ? ReferenceChannel(data, format, position, 1) : left;
                double expectLeft, expectRight = 0;
                if (channels == 2) {
                    // The expectation repeats the routines' float steps, value times gain added to
                    // the prior content, so that modes 0 and 1 can be compared exactly.
                    expectLeft = Prior + static_cast<float>(left) * lg;
                    expectRight = Prior + static_cast<float>(right) * rg;
                } else {
                    // Mono output averages the two channels and uses only the left gain. For a
                    // mono sample right equals left, so this is simply the value times the left
                    // gain.
                    expectLeft =
                        Prior + (static_cast<float>(left) + static_cast<float>(right)) * 0.5f * lg;
                }
                if (format.interpolation == 2) {
                    // The cubic reference is computed in double precision, so only closeness on
                    // the 16-bit scale is required.
                    ASSERT_NEAR(buffer[n * channels], expectLeft, 0.05) << "frame " << n;
                    if (channels == 2) {
                        ASSERT_NEAR(buffer[n * channels + 1], expectRight, 0.05) << "frame " << n;
                    }
                } else {
                    ASSERT_EQ(buffer[n * channels], static_cast<float>(expectLeft))
                        << "frame " << n;
                    if (channels == 2) {
                        ASSERT_EQ(buffer[n * channels + 1], static_cast<float>(expectRight))
                            << "frame " << n;
                    }
                }
            }
            for (uint32_t i = run.frames * channels; i < (run.frames + 1) * channels; ++i)
                EXPECT_EQ(buffer[i], Prior) << "beyond the frames mixed";
            mixer.written = 1;
            mixer.endPass();
        }
        sample.release();
    }
}

TEST(MixerRoutineTable, IndexFollowsTheFormatBits) {
    struct Case {
        uint32_t flags;
        uint16_t bits;
        uint16_t sampleChannels;
        uint16_t outputChannels;
        uint32_t interpolation;
        uint32_t index;
    };
    // Each index follows FormatOfIndex. For unsigned 16-bit stereo mixed to stereo with the cubic,
    // k = 1 + 2 + 4 + 8 = 15 and the index is 15 x 3 + 2 = 47.
    const Case cases[] = {
        {SampleSigned, 8, 1, 2, 1, 13},  // the program's routine
        {SampleSigned, 8, 1, 1, 0, 0},
        {0, 8, 1, 1, 2, 5},
        {SampleSigned, 16, 1, 1, 1, 7},
        {0, 16, 2, 2, 2, 47},
        {SampleSigned, 8, 2, 1, 0, 24},
        {SampleSigned, 8, 1, 2, 7, 14},  // modes beyond 2 take the cubic
    };
    for (const Case& c : cases) {
        Sample sample;
        // Only flags, bits and channels are set, which is all the index is computed from here.
        sample.flags = c.flags;
        sample.bits = c.bits;
        sample.channels = c.sampleChannels;
        EXPECT_EQ(MixingRoutineIndex(sample, c.outputChannels, c.interpolation), c.index)
            << c.index;
    }
}

// Formats without a routine mix nothing, but the voice advances as if they had been mixed.
TEST(MixerRoutineTable, UnsupportedFormatsAdvanceWithoutMixing) {
    struct Case {
        uint16_t bits;
        uint16_t sampleChannels;
        uint16_t outputChannels;
    };
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(256));
    uint8_t data[64] = {0x40};
    // Each case breaks one requirement: 24 bits, three or zero sample channels, or three or zero
    // output channels.
    for (Case c : {Case{24, 1, 2}, Case{8, 3, 2}, Case{8, 0, 2}, Case{8, 1, 3}, Case{8, 1, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, " << c.sampleChannels << " -> " << c.outputChannels);
        Sample sample;
        sample.flags = SampleSigned;
        sample.bits = c.bits;
        sample.channels = c.sampleChannels;
        sample.data = data;
        sample.lengthBytes = sizeof data;
        VoiceSlot slot;
        slot.position = 0x1000;
        slot.step = 0x1800;
        slot.end = 16 * 4096;
        slot.leftGain = slot.rightGain = 255;
        // The buffer is checked for zeros without being filled first, so beginPass is expected to
        // open it cleared.
        float* buffer = mixer.beginPass(8, 2);
        uint32_t newPosition = 0;
        mixer.mixVoice(&newPosition, buffer, &slot, &sample, 5, c.outputChannels);
        // 0x1000 + 5 x 0x1800 = 0x8800: five steps, as if five frames had been mixed.
        EXPECT_EQ(newPosition, 0x1000u + 5 * 0x1800u);
        // All 16 floats of the 8 stereo frames opened are checked, whatever output channel count
        // the case passes.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(buffer[i], 0.0f);
        mixer.endPass();
    }
}

}  // namespace
