/*
 * Checks that Interleave alternates left and right values, and that WavBytes16 writes a 44-byte
 * header followed by each 16-bit value low byte first, for a two-frame stereo recording and an
 * empty one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/common/wav_writer.h"

namespace {

TEST(WavWriter, InterleavesAndWritesLittleEndianSamples) {
    std::vector<int16_t> interleaved = Interleave({1, -2}, {0x1234, -32768});
    EXPECT_EQ(interleaved, (std::vector<int16_t>{1, 0x1234, -2, -32768}));
    std::vector<uint8_t> wav = WavBytes16(interleaved, 2, 44100);
    ASSERT_EQ(wav.size(), 44u + 8);
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()),
              (std::vector<uint8_t>{0x01, 0x00, 0x34, 0x12, 0xFE, 0xFF, 0x00, 0x80}));
    EXPECT_EQ(wav[40], 8);  // data chunk size
}

TEST(WavWriter, AnEmptyRecordingIsAValidFile) {
    std::vector<uint8_t> wav = WavBytes16({}, 2, 44100);
    ASSERT_EQ(wav.size(), 44u);
    // With no data, the RIFF size is just the 36 header bytes it counts.
    EXPECT_EQ(wav[4], 36);
    EXPECT_EQ(wav[40], 0);
}

}  // namespace
