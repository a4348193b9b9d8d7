/*
 * Checks how DirectSoundSystem::fillSilence picks its silence pattern, either from an explicit bit
 * width or, when that width is 0, from the system's own outputBits and unsignedOutput. It also
 * checks that open leaves fresh device buffers silent for signed, unsigned 16-bit and unsigned
 * 8-bit formats. The parameterized cases write into a region prefilled with 0x11, so trailing 0x11
 * bytes show where writing stopped or that nothing was written. The fixture tests build a sound
 * system over a VirtualOutputDevice and read its rings back.
 */
#include "tests/output/output_fixture.h"

namespace {

struct SilenceCase {
    const char* name;
    uint16_t bits;        // argument of fillSilence
    uint16_t outputBits;  // the sound system's format
    // Nonzero means unsigned output; it only matters in the cases whose bits is 0, as Signed16
    // shows.
    uint32_t unsignedOutput;
    uint32_t byteCount;
    std::vector<uint8_t> expected;  // the region afterwards, from a region of 0x11 bytes
};

class FillSilenceTest : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(FillSilenceTest, WritesTheFormatsSilenceValue) {
    const SilenceCase& c = GetParam();
    VirtualClock clock;
    // No device is given; only outputBits and unsignedOutput are set, the fields the cases with
    // width 0 take their format from.
    DirectSoundSystem* system = NewObject<DirectSoundSystem>(static_cast<OutputDevice*>(nullptr));
    system->outputBits = c.outputBits;
    system->unsignedOutput = c.unsignedOutput;
    std::vector<uint8_t> region(c.expected.size(), 0x11);
    DirectSoundSystem::fillSilence(c.bits, c.byteCount, system, region.data());
    EXPECT_EQ(region, c.expected);
    system->destroy(DestroyAndFree);
}

// An explicit width overrides the system's format: 16 gives zero bytes and 8 gives 0x80, whatever
// outputBits and unsignedOutput say. With width 0, unsigned 16-bit writes 0x00 0x80 per word, so a
// count of 5 stops after 4 bytes. Width 24 writes nothing either way.
INSTANTIATE_TEST_SUITE_P(
    Formats, FillSilenceTest,
    ::testing::Values(
        SilenceCase{"Signed16", 16, 8, 1, 4, {0, 0, 0, 0, 0x11}},
        SilenceCase{"Unsigned8", 8, 16, 0, 3, {0x80, 0x80, 0x80, 0x11}},
        SilenceCase{"OwnSigned", 0, 16, 0, 4, {0, 0, 0, 0, 0x11}},
        SilenceCase{"OwnUnsigned8", 0, 8, 1, 3, {0x80, 0x80, 0x80, 0x11}},
        SilenceCase{"OwnUnsigned16Pairs", 0, 16, 1, 8, {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0x11}},
        SilenceCase{"OwnUnsigned16Words", 0, 16, 1, 6, {0, 0x80, 0, 0x80, 0, 0x80, 0x11}},
        SilenceCase{"OwnUnsigned16OddCount", 0, 16, 1, 5, {0, 0x80, 0, 0x80, 0x11, 0x11}},
        SilenceCase{"OwnUnsignedOtherWidth", 0, 24, 1, 3, {0x11, 0x11, 0x11}},
        SilenceCase{"OtherWidth", 24, 16, 0, 3, {0x11, 0x11, 0x11}}),
    [](const ::testing::TestParamInfo<SilenceCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

TEST_F(OutputStageTest, FreshSignedBuffersHoldOnlyZeroBytes) {
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    for (uint32_t i : {OutputLeft, OutputRight}) {
        for (uint16_t value : ring(i)) ASSERT_EQ(value, 0u);
    }
}

// Unsigned 16-bit silence is the word 0x8000, read back through ring as whole 16-bit values.
TEST_F(OutputStageTest, FreshUnsigned16BitBuffersHoldOnly8000Words) {
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputUnsigned));
    for (uint32_t i : {OutputLeft, OutputRight}) {
        for (uint16_t value : ring(i)) ASSERT_EQ(value, 0x8000u);
    }
}

// The raw bytes are checked, since each sample here is one byte wide.
TEST_F(OutputStageTest, FreshUnsigned8BitBuffersHoldOnly80Bytes) {
    build();
    ASSERT_TRUE(system->open(8, 22050, 2, OutputAutomatic));
    for (const VirtualOutputDevice::Buffer& buffer : device->buffers) {
        for (uint32_t i = 0; i < buffer.bytes; ++i) ASSERT_EQ(buffer.data[i], 0x80u) << i;
    }
}

// A scripted Lost result makes SilenceBuffer skip writing, so the byte keeps 0x33. The unlock
// count stays at the one from open, so the lost lock is not unlocked.
TEST_F(OutputStageTest, SilencingALostBufferLeavesItAsItWas) {
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    LockStatus lost = LockStatus::Lost;
    device->scriptLocks(OutputLeft, &lost, 1);
    device->buffers[OutputLeft].data[0] = 0x33;
    system->SilenceBuffer(OutputLeft);
    EXPECT_EQ(device->buffers[OutputLeft].data[0], 0x33u);
    EXPECT_EQ(device->buffers[OutputLeft].unlocks, 1u);  // only the silencing of open
}

}  // namespace
