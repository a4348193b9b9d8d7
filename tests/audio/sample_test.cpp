/*
 * Checks how Sample describes its format, whether it owns its data, how it delta-decodes in place
 * and how it sets loops, using small byte vectors that are inspected after each call. Described
 * builds a signed 8-bit mono sample at 8363 Hz over the caller's vector, so decoding writes
 * straight into that vector, and the vector must outlive the sample. The loop cases run as a
 * parameterised suite that can set an earlier loop first, so a refused setting can be seen to
 * leave that loop in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sample.h"
#include "memory/allocator.h"

namespace {

// A described sample over the caller's bytes: 8-bit mono unless told otherwise.
Sample Described(std::vector<uint8_t>& data, uint16_t bits = 8, uint16_t channels = 1,
                 uint32_t encoding = SampleEncodingPcm) {
    Sample sample;
    EXPECT_TRUE(sample.init(encoding, bits, 8363, channels, static_cast<uint32_t>(data.size()),
                            data.data(), SampleSigned));
    return sample;
}

TEST(Sample, InitRefusesPlainWidthsOtherThan8And16AndLeavesTheSampleAlone) {
    std::vector<uint8_t> data(8, 0);
    Sample sample = Described(data);
    // 24-bit PCM is refused, and the bits and data of the earlier init stay as they were.
    EXPECT_FALSE(sample.init(SampleEncodingPcm, 24, 44100, 1, 8, data.data(), 0));
    EXPECT_EQ(sample.bits, 8);
    EXPECT_EQ(sample.data, data.data());
    // The width test applies to plain PCM only; delta decoding of 24 bits then does nothing.
    ASSERT_TRUE(sample.init(SampleEncodingDelta, 24, 44100, 1, 6, data.data(), 0));
    data[0] = 5;
    data[3] = 7;
    sample.decodeDelta();
    EXPECT_EQ(sample.encoding, SampleEncodingDelta);
    // With 3-byte frames, data[3] starts the second frame; a running sum would have added
    // data[0]'s 5 to it.
    EXPECT_EQ(data[3], 7);
}

TEST(Sample, InitRefusesFramesSmallerThanAByte) {
    // Frame size 0 has no frame count; an empty module record (bits 0) is refused as well.
    Sample sample;
    // 4 bits gives a frame of half a byte, which is refused.
    EXPECT_FALSE(sample.init(SampleEncodingDelta, 4, 8363, 1, 16, nullptr, 0));
    // Zero channels gives a frame of zero bytes, which is refused as well.
    EXPECT_FALSE(sample.init(SampleEncodingPcm, 8, 8363, 0, 16, nullptr, 0));
    EXPECT_FALSE(sample.init(SampleEncodingPcm, 0, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(sample.frameBytes(), 0u);
    EXPECT_EQ(sample.frameCount(), 0u);
    sample.setLoop(0, 0, 0);  // nothing to divide by: a no-op
    EXPECT_EQ(sample.flags, 0u);
}

TEST(Sample, InitKeepsOnlyTheSignedFlag) {
    std::vector<uint8_t> data(4, 0);
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 22050, 1, 4, data.data(),
                            SampleSigned | SampleLoop | SamplePingPong));
    // The loop and ping-pong bits passed to init are dropped, and SampleNotOwned is added because
    // the bytes are the caller's.
    EXPECT_EQ(sample.flags, SampleSigned | SampleNotOwned);
    EXPECT_EQ(sample.rate, 22050u);
    EXPECT_EQ(sample.channels, 1);
    EXPECT_EQ(sample.lengthBytes, 4u);
}

TEST(Sample, DataIsUsedInPlaceUnlessACopyIsAskedFor) {
    std::vector<uint8_t> data = {1, 2, 3, 4};
    Sample shared;
    ASSERT_TRUE(shared.init(SampleEncodingPcm, 8, 8363, 1, 4, data.data(), 0));
    EXPECT_EQ(shared.data, data.data());
    EXPECT_NE(shared.flags & SampleNotOwned, 0u);
    shared.release();  // must not free the caller's memory
    EXPECT_EQ(shared.data, nullptr);
    EXPECT_EQ(shared.lengthBytes, 0u);
    EXPECT_EQ(data[2], 3);

    Sample copy;
    // SampleInitCopyData makes an owned copy; MemSize shows a block of exactly the 4 requested
    // bytes.
    ASSERT_TRUE(copy.init(SampleEncodingPcm, 8, 8363, 1, 4, data.data(), SampleInitCopyData));
    ASSERT_NE(copy.data, data.data());
    EXPECT_EQ(copy.flags & SampleNotOwned, 0u);
    EXPECT_EQ(MemSize(copy.data), 4u);
    EXPECT_EQ(std::memcmp(copy.data, data.data(), 4), 0);
    copy.release();
    EXPECT_EQ(copy.data, nullptr);
    // release clears every flag as well as the pointer.
    EXPECT_EQ(copy.flags, 0u);
}

TEST(Sample, InitWithoutDataAllocatesAnOwnedBlock) {
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 16, 8363, 2, 40, nullptr, 0));
    ASSERT_NE(sample.data, nullptr);
    EXPECT_EQ(sample.flags & SampleNotOwned, 0u);
    // 40 bytes of 16-bit stereo at 4 bytes per frame is 10 frames.
    EXPECT_EQ(sample.frameCount(), 10u);
    sample.release();
}

TEST(Sample, DeltaDecoding8BitWrapsAt256) {
    std::vector<uint8_t> data = {10, 5, 251};
    Sample sample = Described(data, 8, 1, SampleEncodingDelta);
    sample.decodeDelta();
    // Running sums modulo 256: 10, then 10 + 5 = 15, then 15 + 251 = 266 - 256 = 10.
    EXPECT_EQ(data, (std::vector<uint8_t>{10, 15, 10}));
    EXPECT_EQ(sample.encoding, SampleEncodingPcm);
}

TEST(Sample, DeltaDecoding16BitSumsLittleEndianValuesWrappingAt65536) {
    // 0xFFF0, +0x0020 -> 0x0010 (wrapped), +0x1234 -> 0x1244.
    std::vector<uint8_t> data = {0xF0, 0xFF, 0x20, 0x00, 0x34, 0x12};
    Sample sample = Described(data, 16, 1, SampleEncodingDelta);
    sample.decodeDelta();
    EXPECT_EQ(data, (std::vector<uint8_t>{0xF0, 0xFF, 0x10, 0x00, 0x44, 0x12}));
    EXPECT_EQ(sample.encoding, SampleEncodingPcm);
}

TEST(Sample, DeltaDecodingOfStereoDataKeepsOneSumPerChannel) {
    std::vector<uint8_t> data = {1, 100, 2, 100, 3, 100};
    Sample sample = Described(data, 8, 2, SampleEncodingDelta);
    sample.decodeDelta();
    // Even bytes are summed as left 1, 3, 6; odd bytes as right 100, 200, 300 - 256 = 44.
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 100, 3, 200, 6, 44}));
}

TEST(Sample, DeltaDecodingOf16BitStereoDataKeepsOneLittleEndianSumPerChannel) {
    // Left 0x0001, +0xFFFF -> 0x0000 (wrapped); right 0x10FF, +0x0101 -> 0x1200 (carry into the
    // high byte, none into the next value).
    std::vector<uint8_t> data = {0x01, 0x00, 0xFF, 0x10, 0xFF, 0xFF, 0x01, 0x01};
    Sample sample = Described(data, 16, 2, SampleEncodingDelta);
    sample.decodeDelta();
    EXPECT_EQ(data, (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x12}));
    EXPECT_EQ(sample.encoding, SampleEncodingPcm);
}

TEST(Sample, DeltaDecodingWithoutDataChangesNothing) {
    Sample sample;
    sample.encoding = SampleEncodingDelta;
    sample.bits = 8;
    sample.channels = 1;
    sample.lengthBytes = 16;  // described, but its block could not be had
    sample.decodeDelta();
    // With no data block, decoding is skipped and the sample stays marked delta.
    EXPECT_EQ(sample.encoding, SampleEncodingDelta);
}

// An optional earlier loop (end 0 means none), then the loop under test, then the flags and bounds
// expected afterwards.
struct LoopCase {
    const char* name;
    uint32_t previousEnd, previousStart;
    uint8_t previousPingPong;
    uint32_t loopEnd, loopStart;
    uint8_t pingPong;
    uint32_t flags;  // loop flags afterwards
    uint32_t start, end;
};

class SampleSetLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(SampleSetLoop, SetsOrKeepsTheLoop) {
    const LoopCase& c = GetParam();
    // 278 one-byte frames, so end 278 is accepted and 300 lies past the last frame.
    std::vector<uint8_t> data(278, 0);
    Sample sample = Described(data);
    if (c.previousEnd != 0) sample.setLoop(c.previousEnd, c.previousStart, c.previousPingPong);
    sample.setLoop(c.loopEnd, c.loopStart, c.pingPong);
    EXPECT_EQ(sample.flags & (SampleLoop | SamplePingPong), c.flags);
    EXPECT_EQ(sample.loopStart, c.start);
    EXPECT_EQ(sample.loopEnd, c.end);
}

// Zero start and end clear the flags but keep the stored bounds 10 and 200. An end beyond the
// data, or a start after the end, leaves the earlier loop untouched. A later call with ping-pong 0
// keeps a ping-pong bit set earlier while it still moves the bounds. Equal start and end are
// accepted as a loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleSetLoop,
    ::testing::Values(
        LoopCase{"WholeSamplePingPong", 0, 0, 0, 278, 0, 1, SampleLoop | SamplePingPong, 0, 278},
        LoopCase{"ZeroZeroSwitchesOff", 200, 10, 1, 0, 0, 0, 0, 10, 200},
        LoopCase{"EndBeyondLastFrameIgnored", 200, 10, 0, 300, 0, 0, SampleLoop, 10, 200},
        LoopCase{"StartAfterEndIgnored", 200, 10, 0, 50, 60, 0, SampleLoop, 10, 200},
        LoopCase{"OtherPingPongValueKeepsTheBit", 30, 0, 1, 20, 10, 0, SampleLoop | SamplePingPong,
                 10, 20},
        LoopCase{"ForwardLoop", 0, 0, 0, 100, 50, 0, SampleLoop, 50, 100},
        LoopCase{"EmptyRangeAccepted", 0, 0, 0, 40, 40, 0, SampleLoop, 40, 40}),
    [](const ::testing::TestParamInfo<LoopCase>& caseInfo) { return caseInfo.param.name; });

TEST(Sample, FrameCountFollowsTheFormat) {
    Sample sample;
    sample.bits = 16;
    sample.channels = 2;
    // 41 bytes at 4 bytes per frame give 10 whole frames, and the trailing byte is dropped.
    sample.lengthBytes = 41;
    EXPECT_EQ(sample.frameBytes(), 4u);
    EXPECT_EQ(sample.frameCount(), 10u);
}

}  // namespace
