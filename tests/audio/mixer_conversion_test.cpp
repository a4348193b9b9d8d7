/*
 * Checks FloatMixer's conversion of a mixed float pass to 8- or 16-bit, signed or unsigned output.
 * Output goes either interleaved into one region or dealt round-robin into several. Each case
 * compares against a plain reference: scale by gain, clamp to the format's range, truncate toward
 * zero, then add 128 or 32768 for unsigned. Bytes past the written samples must keep their 0xA5
 * fill, refused calls must write nothing, and the single any-format loop must match every table
 * routine byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/conversion_routines.h"
#include "audio/float_mixer.h"

namespace {

// One output format: 8 or 16 bits, plus a nonzero flag for unsigned.
struct OutputFormat {
    uint16_t bits;
    uint32_t unsignedOutput;
};

// All four combinations of width and signedness.
const OutputFormat Formats[] = {{8, 0}, {8, 1}, {16, 0}, {16, 1}};

// The stored value as a plain reading of the rule: scale, clamp, truncate toward zero, re-centre.
int32_t ReferenceSample(float value, float gain, OutputFormat format) {
    double low = format.bits == 8 ? -128.0 : -32768.0;
    double high = format.bits == 8 ? 127.0 : 32767.0;
    // Rounded to float before widening, so the reference uses the single-precision product.
    double y = static_cast<float>(value * gain);
    if (y < low) y = low;
    if (y > high) y = high;
    // Clamping before truncation keeps every result inside the format's range.
    int32_t stored = static_cast<int32_t>(std::trunc(y));
    if (format.unsignedOutput != 0) stored += format.bits == 8 ? 128 : 32768;
    return stored;
}

int32_t ReadSample(const std::vector<uint8_t>& bytes, uint32_t index, OutputFormat format) {
    if (format.bits == 8)
        return format.unsignedOutput != 0 ? bytes[index] : static_cast<int8_t>(bytes[index]);
    // Assembles 16-bit samples little-endian, low byte first.
    uint16_t raw = static_cast<uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    return format.unsignedOutput != 0 ? raw : static_cast<int16_t>(raw);
}

// Buffer values on the 16-bit scale of eight voices: the clamps, both signs, fractions; then a
// spread long enough for several blocks of the vectorised stereo path and a partial one.
std::vector<float> MakeValues() {
    std::vector<float> values = {0.0f,       1.0f,      -1.0f,      1.99f,     -1.99f,    255.9f,
                                 -256.1f,    65534.0f,  65535.99f,  -65536.0f, -65537.5f, 131072.0f,
                                 -262144.0f, 12345.67f, -32767.25f, 300.5f,    -700.75f};
    // Adds 53 values, ((i x 7919) mod 180001 - 90000) / 1.3, spread over roughly plus and minus
    // 69,000; that makes 70 values in all.
    for (int i = 0; i < 53; ++i)
        values.push_back(static_cast<float>((i * 7919) % 180001 - 90000) / 1.3f);
    return values;
}

// Built once and shared by every test in the file.
const std::vector<float> Values = MakeValues();

class MixerConversion : public testing::Test {
protected:
    // Fills a one-channel pass with Values, so each test converts the same 70 samples.
    void SetUp() override {
        ASSERT_TRUE(mixer.reserve(16384));
        mixer.setAmplification(1);
        float* buffer = mixer.beginPass(static_cast<uint32_t>(Values.size()), 1);
        std::memcpy(buffer, Values.data(), Values.size() * sizeof(float));
    }
    void TearDown() override { mixer.endPass(); }

    FloatMixer mixer;
};

TEST_F(MixerConversion, SplitMatchesThePlainRuleForEveryFormatAndRegionCount) {
    const uint32_t samples = static_cast<uint32_t>(Values.size());
    for (OutputFormat format : Formats) {
        for (uint32_t count : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(testing::Message()
                         << format.bits << " bits, unsigned " << format.unsignedOutput << ", "
                         << count << " regions");
            const uint32_t bytesPerSample = format.bits / 8;
            std::vector<std::vector<uint8_t>> regions(count, std::vector<uint8_t>(160, 0xA5));
            std::vector<uint8_t*> outputs;
            for (auto& region : regions) outputs.push_back(region.data());
            std::vector<uint8_t*> before = outputs;

            // The 8 is the voice count. At amplification 1 it gives a gain of 0.5 for 16-bit
            // output and 0.5 / 256 for 8-bit output.
            mixer.convertSplit(outputs.data(), count, samples, 8, format.bits,
                               format.unsignedOutput);

            EXPECT_EQ(outputs, before);  // the caller advances its pointers
            const float gain = format.bits == 8 ? 0.5f / 256.0f : 0.5f;
            for (uint32_t c = 0; c < count; ++c) {
                // Region c takes values c, c + count, c + 2 x count and so on; with 70 values and
                // 3 regions the counts are 24, 23 and 23.
                uint32_t written = (samples - c + count - 1) / count;
                for (uint32_t n = 0; n < written; ++n)
                    EXPECT_EQ(ReadSample(regions[c], n, format),
                              ReferenceSample(Values[n * count + c], gain, format))
                        << "region " << c << " value " << n;
                // Everything after region c's last written sample must still hold the fill byte.
                for (uint32_t byte = written * bytesPerSample; byte < regions[c].size(); ++byte)
                    ASSERT_EQ(regions[c][byte], 0xA5) << "region " << c << " byte " << byte;
            }
        }
    }
}

TEST_F(MixerConversion, InterleavedMatchesThePlainRuleForEveryFormat) {
    const uint32_t samples = static_cast<uint32_t>(Values.size());
    for (OutputFormat format : Formats) {
        SCOPED_TRACE(testing::Message()
                     << format.bits << " bits, unsigned " << format.unsignedOutput);
        std::vector<uint8_t> region(160, 0xA5);
        // Values go out in order into one region; 70 16-bit samples write 140 of the 160 bytes.
        mixer.convertInterleaved(region.data(), samples, 8, format.bits, format.unsignedOutput);
        const float gain = format.bits == 8 ? 0.5f / 256.0f : 0.5f;
        for (uint32_t n = 0; n < samples; ++n)
            EXPECT_EQ(ReadSample(region, n, format), ReferenceSample(Values[n], gain, format)) << n;
        for (uint32_t byte = samples * format.bits / 8; byte < region.size(); ++byte)
            ASSERT_EQ(region[byte], 0xA5) << byte;
    }
}

// Scaled values beyond the range stick at its ends; inside it they are truncated toward zero.
TEST(MixerConversionClamp, SixteenBitSignedSplit) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(64));
    const float values[] = {70000.4f,
                            -70000.0f,
                            -1.9f,
                            1.9f,
                            32767.9f,
                            -32768.9f,
                            std::numeric_limits<float>::quiet_NaN(),
                            0.5f};
    // Four stereo frames: values 0, 2, 4 and 6 go to left, and 1, 3, 5 and 7 go to right.
    float* buffer = mixer.beginPass(4, 2);
    std::memcpy(buffer, values, sizeof values);
    int16_t left[4] = {};
    int16_t right[4] = {};
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left), reinterpret_cast<uint8_t*>(right)};
    mixer.convertSplit(outputs, 2, 8, 1, 16, 0);  // gain 1
    mixer.endPass();
    EXPECT_EQ(left[0], 32767);
    EXPECT_EQ(right[0], -32768);
    // -1.9 and 1.9 truncate toward zero, to -1 and 1.
    EXPECT_EQ(left[1], -1);
    EXPECT_EQ(right[1], 1);
    EXPECT_EQ(left[2], 32767);
    EXPECT_EQ(right[2], -32768);
    EXPECT_EQ(left[3], -32768);  // not a number: the low end, never undefined
    EXPECT_EQ(right[3], 0);
}

// The same clamps and the same low end for values that are not numbers in the vectorised blocks:
// each value lands in every lane of several blocks of eight frames and in the partial one after.
TEST(MixerConversionClamp, SixteenBitSignedSplitInBlocks) {
    const float specials[] = {70000.4f,
                              -70000.0f,
                              -1.9f,
                              1.9f,
                              32767.9f,
                              -32768.9f,
                              std::numeric_limits<float>::quiet_NaN(),
                              0.5f,
                              32768.0f,
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity()};
    const int16_t expected[] = {32767,  -32768, -1,    1,      32767, -32768,
                                -32768, 0,      32767, -32768, 32767};
    // 93 frames: 11 blocks of eight, plus 5 in the partial block.
    constexpr uint32_t Frames = 8 * 11 + 5;
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(2 * Frames * sizeof(float)));
    float* buffer = mixer.beginPass(Frames, 2);
    // Sample i takes special i mod 11, so frame i's left is special 2i mod 11 and its right is
    // special (2i + 1) mod 11.
    for (uint32_t i = 0; i < 2 * Frames; ++i) buffer[i] = specials[i % 11];
    int16_t left[Frames] = {};
    int16_t right[Frames] = {};
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left), reinterpret_cast<uint8_t*>(right)};
    mixer.convertSplit(outputs, 2, 2 * Frames, 1, 16, 0);  // gain 1
    mixer.endPass();
    for (uint32_t i = 0; i < Frames; ++i) {
        EXPECT_EQ(left[i], expected[(2 * i) % 11]) << "frame " << i;
        EXPECT_EQ(right[i], expected[(2 * i + 1) % 11]) << "frame " << i;
    }
}

// The one loop for all formats against the table's routine of each format, for every region
// count: the same bytes in every region and nothing written beyond them. The values include those
// that are not numbers and infinities, and runs long enough for the vectorised stereo blocks.
TEST(ConvertAnyFormat, GivesTheBytesOfEveryTableRoutine) {
    // Five specials are inserted one after another at index 5, ahead of the ordinary values.
    std::vector<float> values = Values;
    for (float special :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), 32768.0f, -32769.0f})
        values.insert(values.begin() + 5, special);
    for (uint32_t index = 2; index < ConversionRoutineCount; ++index) {
        for (uint32_t count : {1u, 2u, 3u, 8u}) {
            // Sample counts include 0, short runs and the whole vector, so empty, partial and full
            // splits are all compared.
            for (uint32_t samples : {0u, 1u, 7u, 37u, static_cast<uint32_t>(values.size())}) {
                SCOPED_TRACE(testing::Message() << "routine " << index << ", " << count
                                                << " regions, " << samples << " values");
                std::vector<std::vector<uint8_t>> expected(count, std::vector<uint8_t>(200, 0xA5));
                std::vector<std::vector<uint8_t>> actual = expected;
                std::vector<uint8_t*> expectedOutputs, actualOutputs;
                for (uint32_t c = 0; c < count; ++c) {
                    expectedOutputs.push_back(expected[c].data());
                    actualOutputs.push_back(actual[c].data());
                }
                SplitConversions[index](values.data(), expectedOutputs.data(), count, samples,
                                        0.37f);
                ConvertAnyFormat(index, values.data(), actualOutputs.data(), count, samples, 0.37f);
                // Whole 200-byte regions are compared, so any byte written beyond the expected
                // ones fails.
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

// Region counts of 0 and 9, and bit depths of 0, 4, 12, 24 and 32, must leave every byte
// untouched. Nine regions exist, so a count of 9 has room it could write into.
TEST(MixerConversionRefused, WritesNothing) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(64));
    float* buffer = mixer.beginPass(2, 2);
    for (int i = 0; i < 4; ++i) buffer[i] = 1000.0f;
    struct Case {
        uint32_t count;
        uint16_t bits;
    };
    for (Case c : {Case{0, 16}, Case{9, 16}, Case{2, 0}, Case{2, 4}, Case{2, 12}, Case{2, 24},
                   Case{2, 32}}) {
        SCOPED_TRACE(testing::Message() << c.count << " regions, " << c.bits << " bits");
        std::vector<std::vector<uint8_t>> regions(9, std::vector<uint8_t>(16, 0xA5));
        uint8_t* outputs[9];
        for (int i = 0; i < 9; ++i) outputs[i] = regions[i].data();
        mixer.convertSplit(outputs, c.count, 4, 1, c.bits, 0);
        // Interleaved output takes no region count, so it is tried only with the bad bit depths.
        if (c.bits != 16) mixer.convertInterleaved(outputs[0], 4, 1, c.bits, 0);
        for (const auto& region : regions) EXPECT_EQ(region, std::vector<uint8_t>(16, 0xA5));
    }
    mixer.endPass();

    FloatMixer withoutBuffer;
    std::vector<uint8_t> region(16, 0xA5);
    uint8_t* outputs[2] = {region.data(), region.data() + 8};
    // A mixer that never reserved a buffer converts nothing, even with valid arguments.
    withoutBuffer.convertSplit(outputs, 2, 4, 1, 16, 0);
    withoutBuffer.convertInterleaved(region.data(), 4, 1, 16, 0);
    EXPECT_EQ(region, std::vector<uint8_t>(16, 0xA5));
}

// Nothing mixed: the buffer is all zeros, converts to silence and stays as it was.
TEST(MixerConversionSilence, PassWithoutVoicesConvertsToZerosAndLeavesTheBuffer) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(16384));
    mixer.setAmplification(1);
    for (OutputFormat format : Formats) {
        SCOPED_TRACE(testing::Message()
                     << format.bits << " bits, unsigned " << format.unsignedOutput);
        // 2048 stereo frames with nothing mixed in, so the buffer is still all zeros. endPass
        // clears nothing here because written stays 0.
        float* buffer = mixer.beginPass(2048, 2);
        std::vector<uint8_t> left(4100, 0xA5), right(4100, 0xA5);
        uint8_t* outputs[2] = {left.data(), right.data()};
        mixer.convertSplit(outputs, 2, 4096, 8, format.bits, format.unsignedOutput);
        mixer.endPass();
        const uint32_t bytes = 2048 * format.bits / 8;
        for (uint32_t n = 0; n < 2048; ++n) {
            // Silence is 0 for signed output and the re-centring offset, 128 or 32768, for
            // unsigned output.
            int32_t silence = format.unsignedOutput != 0 ? (format.bits == 8 ? 128 : 32768) : 0;
            ASSERT_EQ(ReadSample(left, n, format), silence) << n;
            ASSERT_EQ(ReadSample(right, n, format), silence) << n;
        }
        // Region 0 receives 2048 samples, so the byte right after them keeps its fill.
        EXPECT_EQ(left[bytes], 0xA5);
        // The buffer is read after endPass and must still be all zeros, which shows that
        // conversion does not alter it.
        for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(buffer[i], 0.0f) << i;
    }
}

}  // namespace
