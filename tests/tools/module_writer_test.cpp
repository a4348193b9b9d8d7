/*
 * Tests the module writer helpers. PackPatternCells must produce skip-count runs, DeltaEncode must
 * give byte differences that Sample::decodeDelta undoes, and BuildModuleImage must lay out a
 * header, pattern data, sections and sample blocks that CheckModuleImage accepts. The layout test
 * runs once with packed and once with raw patterns, checking offsets and lengths that follow from
 * the padding rules. The remaining tests check how empty and flagged samples are written, and that
 * an inconsistent description throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/sample.h"
#include "player/module_check.h"
#include "tools/common/module_writer.h"

namespace {

// Instrument 1 is set as well as the note, so the cell is never all zero and always counts as a
// note cell.
PatternCell NoteCell(uint8_t note) {
    PatternCell cell = {};
    cell.instrument = 1;
    cell.note = note;
    return cell;
}

// One packed run: the number of empty cells passed over, followed by the cell written.
struct Run {
    uint8_t skip;
    PatternCell cell;
};

// Builds the expected packed bytes: for each run, a skip byte followed by the PatternCell's bytes
// exactly as they lie in memory.
std::vector<uint8_t> RunBytes(const std::vector<Run>& runs) {
    std::vector<uint8_t> bytes;
    for (const Run& run : runs) {
        bytes.push_back(run.skip);
        const uint8_t* cell = reinterpret_cast<const uint8_t*>(&run.cell);
        bytes.insert(bytes.end(), cell, cell + sizeof(PatternCell));
    }
    return bytes;
}

struct PackCase {
    const char* name;
    size_t cellCount;
    std::vector<std::pair<size_t, uint8_t>> notes;  // cell index, note
    std::vector<Run> runs;
};

// In "gap of 256", a skip byte tops out at 255, so the 256th empty cell is written out as an empty
// run. In "gap of 600" the empty cells are indices 6 to 605: two {255, empty} runs cover 512 of
// them and the last 88 become the skip before note 2. Empty cells after the last note produce no
// bytes at all.
TEST(PackPatternCells, WritesSkipCountRuns) {
    const PatternCell empty = {};
    const std::vector<PackCase> cases = {
        {"all empty", 64, {}, {}},
        {"first cell", 8, {{0, 1}}, {{0, NoteCell(1)}}},
        {"neighbours", 8, {{2, 1}, {3, 2}}, {{2, NoteCell(1)}, {0, NoteCell(2)}}},
        {"skip of 255", 300, {{255, 7}}, {{255, NoteCell(7)}}},
        {"gap of 256", 300, {{256, 7}}, {{255, empty}, {0, NoteCell(7)}}},
        {"gap of 600",
         700,
         {{5, 1}, {606, 2}},
         {{5, NoteCell(1)}, {255, empty}, {255, empty}, {88, NoteCell(2)}}},
        {"empty tail needs no run", 100, {{1, 3}}, {{1, NoteCell(3)}}},
    };
    for (const PackCase& c : cases) {
        std::vector<PatternCell> cells(c.cellCount, empty);
        for (const auto& note : c.notes) cells[note.first] = NoteCell(note.second);
        EXPECT_EQ(PackPatternCells(cells), RunBytes(c.runs)) << c.name;
    }
}

TEST(DeltaEncode, GivesTheDifferencesOfTheExample) {
    // In 8 bits the differences are 10, 15-10=5 and 10-15=-5, and -5 wraps to 251.
    EXPECT_EQ(DeltaEncode({10, 15, 10}, 8, 1), (std::vector<uint8_t>{10, 5, 251}));
    // 16 bits: 0x0100, 0xFFFF, 0x0001 -> 0x0100, 0xFEFF, 0x0002 (wrapping at 65536).
    EXPECT_EQ(DeltaEncode({0x00, 0x01, 0xFF, 0xFF, 0x01, 0x00}, 16, 1),
              (std::vector<uint8_t>{0x00, 0x01, 0xFF, 0xFE, 0x02, 0x00}));
}

// Twelve bytes divide evenly into frames at every width and channel count tried. The check reads
// coded after decodeDelta, so it relies on the sample decoding in place in the buffer that was
// given to init.
TEST(DeltaEncode, IsUndoneBySampleDecoding) {
    const std::vector<uint8_t> values = {0, 7, 255, 128, 3, 3, 200, 1, 90, 45, 254, 17};
    for (uint16_t bits : {8, 16}) {
        for (uint16_t channels : {1, 2}) {
            std::vector<uint8_t> coded = DeltaEncode(values, bits, channels);
            Sample sample;
            ASSERT_TRUE(sample.init(SampleEncodingDelta, bits, 8000, channels,
                                    static_cast<uint32_t>(coded.size()), coded.data(), 0));
            sample.decodeDelta();
            EXPECT_EQ(coded, values) << bits << " bits, " << channels << " channels";
            sample.release();
        }
    }
}

// Pattern 0 has 2 rows and pattern 1 has 1, so there are 3 rows of 3 channels, or 9 cells. The
// note at row 1, channel 2 is cell 1*3+2=5. Pattern 1's first cell follows directly, giving two
// runs with skips 5 and 0.
ModuleContent TwoPatternModule(bool packed) {
    ModuleContent content;
    content.packed = packed;
    content.songFlags = LinearMode;
    content.channelCount = 3;
    content.initialSpeed = 4;
    content.initialTempo = 140;
    content.channelDefaults = {-1, 2, -3};
    content.patterns = {ModulePattern::Empty(2, 3), ModulePattern::Empty(1, 3)};
    content.patterns[0].cell(1, 2, 3) = NoteCell(40);
    content.patterns[1].cell(0, 0, 3) = NoteCell(41);
    content.orders = {1, 0};
    content.instruments = {InstrumentForSample(1), InstrumentForSample(0)};
    content.samples = {ModuleSample::Pcm8({1, 2, 3, 4, 5}, 8363),
                       ModuleSample::Pcm16({-2, 2}, 16000)};
    return content;
}

// Runs once with raw patterns (false) and once with packed patterns (true).
class BuildModuleImageLayout : public ::testing::TestWithParam<bool> {};

TEST_P(BuildModuleImageLayout, WritesHeaderSectionsAndBlocksInPlace) {
    const ModuleContent content = TwoPatternModule(GetParam());
    const std::vector<uint8_t> bytes = BuildModuleImage(content);
    // Copying the image into 32-bit words gives it 4-byte alignment, which a byte vector need not
    // have. The size is rounded up, so 37 bytes take 10 words.
    std::vector<uint32_t> words((bytes.size() + 3) / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    const uint8_t* image = reinterpret_cast<const uint8_t*>(words.data());

    ModuleLayout layout;
    LoadError error;
    ASSERT_TRUE(CheckModuleImage(image, bytes.size(), &layout, &error))
        << LoadCheckText(error.check);
    const ModuleHeader& header = layout.header;
    EXPECT_EQ(std::memcmp(image, "VXmu", 4), 0);
    EXPECT_EQ(header.storageFlags, GetParam() ? StoragePackedPatterns : 0);
    EXPECT_EQ(header.songFlags, LinearMode);
    EXPECT_EQ(header.channelCount, 3u);
    EXPECT_EQ(header.patternCount, 2u);
    EXPECT_EQ(header.orderCount, 2u);
    EXPECT_EQ(header.instrumentCount, 2u);
    EXPECT_EQ(header.sampleCount, 2u);
    EXPECT_EQ(header.initialSpeed, 4);
    EXPECT_EQ(header.initialTempo, 140);
    // The unpacked pattern size is the same in both modes: 9 cells, as in TwoPatternModule.
    EXPECT_EQ(layout.patternDataSize, 3u * 3 * sizeof(PatternCell));
    if (GetParam()) {
        EXPECT_EQ(layout.packedSize, 2 * PackedRunSize);
        // The first run's skip byte is 5, the index of the note cell counted across the patterns.
        EXPECT_EQ(image[PackedRunsOffset], 5);  // pattern 0, row 1, channel 2
    } else {
        PatternCell cell;
        std::memcpy(&cell, image + RawPatternDataOffset + 5 * sizeof(PatternCell), sizeof cell);
        EXPECT_EQ(cell.note, 40);
    }

    // The last section holds one byte per channel, 3 in all. The test expects each section's
    // offset to sit 4 bytes past an aligned position.
    const uint32_t lengths[ModuleSectionCount] = {2 * InstrumentSize, 2 * SampleInfoRecordSize,
                                                  2 * 4, 2 * 4, 3};
    for (uint32_t i = 0; i < ModuleSectionCount; ++i) {
        EXPECT_EQ(layout.sections[i].length, lengths[i]) << i;
        EXPECT_EQ((layout.sections[i].offset - 4) % ModuleAlignment, 0u) << i;
    }
    // Channel defaults, one byte of padding, sample 0 (28 + 5 bytes), 3 bytes of padding, sample 1.
    EXPECT_EQ(layout.firstSampleBlock, layout.sections[SectionChannelDefaults].offset + 4);
    // Sample 0 takes a 28-byte header plus 5 data bytes, or 33, padded to 36, so the second header
    // starts 36 bytes into the sample blocks.
    const SampleHeader second = ReadSampleHeader(image + layout.firstSampleBlock + 36);
    EXPECT_EQ(second.bitsPerSample, 16);
    EXPECT_EQ(second.sampleRate, 16000u);
    // Two 16-bit frames make 4 bytes.
    EXPECT_EQ(second.dataLength, 4u);
    EXPECT_EQ(layout.end, bytes.size());
    // The image ends right after sample 1's 4 data bytes, with no padding, since 4 bytes are
    // already aligned.
    EXPECT_EQ(layout.end, layout.firstSampleBlock + 36 + SampleHeaderSize + 4);
}

INSTANTIATE_TEST_SUITE_P(PackedAndRaw, BuildModuleImageLayout, ::testing::Bool());

// Sample 0 is empty, so its block is only a zeroed header, and sample 1's header follows it
// directly.
TEST(BuildModuleImage, EmptySampleGetsAnAllZeroHeaderAndFlagsComeFromTheSample) {
    ModuleContent content = TwoPatternModule(true);
    ModuleSample looped = ModuleSample::Pcm8({1, 2, 3, 4}, 8000);
    looped.loop = true;
    looped.pingPong = true;
    looped.copyData = true;
    looped.deltaCoded = true;
    looped.loopStart = 1;
    looped.loopEnd = 3;
    content.samples = {ModuleSample::Empty(), looped};
    const std::vector<uint8_t> bytes = BuildModuleImage(content);
    std::vector<uint32_t> words((bytes.size() + 3) / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    const uint8_t* image = reinterpret_cast<const uint8_t*>(words.data());
    ModuleLayout layout;
    // A null error pointer is accepted when the reason is not needed.
    ASSERT_TRUE(CheckModuleImage(image, bytes.size(), &layout, nullptr));

    const std::vector<uint8_t> zeros(SampleHeaderSize, 0);
    EXPECT_EQ(std::memcmp(image + layout.firstSampleBlock, zeros.data(), SampleHeaderSize), 0);
    const SampleHeader header =
        ReadSampleHeader(image + layout.firstSampleBlock + SampleHeaderSize);
    // SampleHeaderSigned is expected although the test never sets it, so it comes from how Pcm8
    // builds the sample.
    EXPECT_EQ(header.sampleFlags,
              SampleHeaderLoop | SampleHeaderPingPong | SampleHeaderSigned | SampleHeaderCopyData);
    EXPECT_EQ(header.encoding, SampleHeaderDelta);
    EXPECT_EQ(header.loopStart, 1u);
    EXPECT_EQ(header.loopEnd, 3u);
    const uint8_t* data = image + layout.firstSampleBlock + 2 * SampleHeaderSize;
    // The values 1,2,3,4 are delta-coded on writing, giving a first value of 1 and differences of
    // 1.
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{1, 1, 1, 1}));
}

// Each case changes a fresh copy of a valid description in exactly one way, so only that change
// can cause the throw.
TEST(BuildModuleImage, RefusesInconsistentDescriptions) {
    struct Case {
        const char* name;
        void (*change)(ModuleContent&);
    };
    const Case cases[] = {
        {"cells not rows x channels", [](ModuleContent& c) { c.patterns[0].cells.pop_back(); }},
        {"defaults of another count", [](ModuleContent& c) { c.channelDefaults.push_back(0); }},
        {"odd 16-bit data", [](ModuleContent& c) { c.samples[1].data.push_back(0); }},
        {"too many instruments",
         [](ModuleContent& c) { c.instruments.resize(65536, InstrumentForSample(0)); }},
    };
    for (const Case& c : cases) {
        ModuleContent content = TwoPatternModule(true);
        c.change(content);
        EXPECT_THROW(BuildModuleImage(content), std::invalid_argument) << c.name;
    }
}

}  // namespace
