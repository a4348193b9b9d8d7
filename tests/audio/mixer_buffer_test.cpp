/*
 * Checks FloatMixer's float buffer: reserve sizes and zeroes it, beginPass and endPass bracket a
 * mixing pass, and clear zeroes it. reserve rounds down to whole 4-byte samples, keeping at least
 * one, is refused while a pass is open, and keeps the old buffer when allocation fails. A pass
 * records frames times channels as passSamples, tracks the largest of these in peakSamples and
 * resets written. endPass zeroes the pass's samples only when written is set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/float_mixer.h"
#include "tests/memory/test_heap.h"

namespace {

// Views the mixer's raw bytes as floats.
float* Floats(FloatMixer& mixer) {
    return reinterpret_cast<float*>(mixer.buffer.data);
}

// Reads size / 4 floats, so it checks every whole sample in the buffer.
bool AllZero(FloatMixer& mixer) {
    for (uint32_t i = 0; i < mixer.buffer.size / sizeof(float); ++i)
        if (Floats(mixer)[i] != 0.0f) return false;
    return true;
}

TEST(MixerBuffer, ConstructionLeavesEverythingEmpty) {
    FloatMixer mixer;
    EXPECT_EQ(mixer.sampleSize, 4u);
    EXPECT_EQ(mixer.passSamples, 0u);
    EXPECT_EQ(mixer.peakSamples, 0u);
    EXPECT_EQ(mixer.written, 0);
    EXPECT_EQ(mixer.amplification, 0);
    EXPECT_EQ(mixer.interpolation, 0u);
    EXPECT_EQ(mixer.buffer.flags, ByteBufferOwnsData);
    EXPECT_FALSE(mixer.hasBuffer());
}

TEST(MixerBuffer, ReserveRoundsDownToWholeSamplesAndKeepsAtLeastOne) {
    struct Case {
        uint32_t bytes;
        uint32_t size;
    };
    for (Case c :
         {Case{0, 4}, Case{3, 4}, Case{4, 4}, Case{7, 4}, Case{16384, 16384}, Case{16387, 16384}}) {
        SCOPED_TRACE(c.bytes);
        FloatMixer mixer;
        ASSERT_TRUE(mixer.reserve(c.bytes));
        EXPECT_TRUE(mixer.hasBuffer());
        EXPECT_EQ(mixer.buffer.size, c.size);
        EXPECT_TRUE(AllZero(mixer));
    }
}

TEST(MixerBuffer, ReserveZeroesAResizedBuffer) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(64));
    std::memset(mixer.buffer.data, 0x41, mixer.buffer.size);
    ASSERT_TRUE(mixer.reserve(128));
    EXPECT_EQ(mixer.buffer.size, 128u);
    EXPECT_TRUE(AllZero(mixer));
}

TEST(MixerBuffer, ReserveIsRefusedWhileAPassIsOpen) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(64));
    mixer.beginPass(4, 2);
    EXPECT_FALSE(mixer.reserve(128));
    EXPECT_EQ(mixer.buffer.size, 64u);
    mixer.endPass();
    EXPECT_TRUE(mixer.reserve(128));
    EXPECT_EQ(mixer.buffer.size, 128u);
}

TEST(MixerBuffer, ReserveFailsWhenMemoryCannotBeHad) {
    FloatMixer mixer;
    {
        // While a TestHeap with failAlloc set is in scope, reserve fails; once the block ends,
        // reserve succeeds again.
        TestHeap heap;
        heap.failAlloc = true;
        EXPECT_FALSE(mixer.reserve(64));
        EXPECT_FALSE(mixer.hasBuffer());
    }
    ASSERT_TRUE(mixer.reserve(64));
    {
        TestHeap heap;
        heap.failAlloc = true;
        heap.failReAlloc = true;
        // A failed grow keeps the existing 64-byte buffer.
        EXPECT_FALSE(mixer.reserve(1 << 20));
    }
    EXPECT_TRUE(mixer.hasBuffer());
    EXPECT_EQ(mixer.buffer.size, 64u);
}

TEST(MixerBuffer, PassBookkeeping) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(16384));
    mixer.written = 1;
    // written is set beforehand to show that beginPass resets it; 100 stereo frames make 200
    // samples.
    EXPECT_EQ(mixer.beginPass(100, 2), Floats(mixer));
    EXPECT_EQ(mixer.passSamples, 200u);
    EXPECT_EQ(mixer.peakSamples, 200u);
    EXPECT_EQ(mixer.written, 0);
    mixer.endPass();
    EXPECT_EQ(mixer.passSamples, 0u);
    mixer.beginPass(30, 1);
    EXPECT_EQ(mixer.passSamples, 30u);
    EXPECT_EQ(mixer.peakSamples, 200u);
    mixer.endPass();
}

// Only a pass that had a voice mixed into it zeroes the buffer, and only the samples it used.
TEST(MixerBuffer, EndPassClearsOnlyAWrittenPass) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(64));
    float* buffer = mixer.beginPass(3, 2);
    for (int i = 0; i < 16; ++i) buffer[i] = 1.5f;
    mixer.endPass();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 1.5f) << i;

    // Setting written marks the pass as mixed, so endPass zeroes its 3 x 2 = 6 samples and leaves
    // the rest.
    mixer.beginPass(3, 2);
    mixer.written = 1;
    mixer.endPass();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], i < 6 ? 0.0f : 1.5f) << i;
}

TEST(MixerBuffer, ClearStopsAtTheBufferEnd) {
    FloatMixer mixer;
    ASSERT_TRUE(mixer.reserve(16));
    std::memset(mixer.buffer.data, 0x41, 16);
    mixer.clear(1000000);  // ASan reports a write beyond the block
    EXPECT_TRUE(AllZero(mixer));
    // A mixer with no buffer accepts clear and still has no buffer afterwards.
    FloatMixer empty;
    empty.clear(10);
    EXPECT_FALSE(empty.hasBuffer());
}

}  // namespace
