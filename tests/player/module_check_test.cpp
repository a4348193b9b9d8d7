/*
 * Feeds CheckModuleImage and the player's load with images of a small module that each break one
 * rule, and checks the reported check, record number and byte offset. Corruptions lists each case
 * as a change applied to a freshly built valid image, together with the expected failure worked
 * out from the valid image's layout. The parameterized test then loads the same bytes through the
 * player to confirm that a rejected image causes no allocation, leaves the player empty and leaves
 * the image bytes untouched. The remaining tests cover a misaligned address, every truncation of a
 * valid image, values at the allowed limits, and sections or images longer than needed.
 */
#include <functional>
#include <string>

#include "tests/player/module_test_fixture.h"

namespace {

using namespace moduletest;

// The expected offset of a header field is its offset within ModuleHeader, as the header begins
// the image.
uint64_t HeaderField(size_t offset) {
    return offset;
}

// Offset of the length prefix of a section.
uint64_t SectionPrefix(const ModuleLayout& layout, uint32_t section) {
    // The length prefix is one uint32 directly before the section's first byte.
    return layout.sections[section].offset - sizeof(uint32_t);
}

uint64_t TableEntry(const ModuleLayout& layout, uint32_t section, uint32_t index) {
    // The index is widened before multiplying so the offset is worked out in 64 bits.
    return layout.sections[section].offset + uint64_t{index} * sizeof(uint32_t);
}

// One rejected-image case. name becomes the gtest case name, so it must be unique and made of
// letters and digits; packed picks packed or raw pattern data for the image; check, record and
// offset are what CheckModuleImage must report.
struct Corruption {
    std::string name;
    bool packed;
    // Changes the image (and may cut its size); gets the layout of the valid image.
    std::function<void(ModuleImage&, const ModuleLayout&)> corrupt;
    LoadCheck check;
    uint32_t record;
    // Worked out from the valid layout, because a cut or corrupted image may no longer yield one.
    std::function<uint64_t(const ModuleLayout&)> offset;
};

std::vector<Corruption> Corruptions() {
    using L = const ModuleLayout&;
    // Each entry breaks one field of a valid SmallModule image. Cases that cut the image change
    // only size, so words stays whole for the comparison at the end of the test.
    return {
        {"BadMagic", true, [](ModuleImage& m, L) { m.data()[3] = 'U'; }, LoadCheck::BadMagic, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, magic)); }},
        {"BadVersion", true,
         [](ModuleImage& m, L) { m.putU16(offsetof(ModuleHeader, formatVersion), 2); },
         LoadCheck::BadVersion, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, formatVersion)); }},
        {"BadRevision", true,
         [](ModuleImage& m, L) { m.data()[offsetof(ModuleHeader, formatRevision)] = 0; },
         LoadCheck::BadRevision, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, formatRevision)); }},
        {"HeaderCut", true, [](ModuleImage& m, L) { m.size = ModuleHeaderSize - 1; },
         LoadCheck::HeaderTruncated, 0, [](L) { return uint64_t{ModuleHeaderSize - 1}; }},
        {"NoChannels", true,
         [](ModuleImage& m, L) { m.putU32(offsetof(ModuleHeader, channelCount), 0); },
         LoadCheck::ChannelCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, channelCount)); }},
        {"TooManyChannels", true,
         [](ModuleImage& m, L) {
             // One past the allowed maximum; NoChannels above covers the lower end.
             m.putU32(offsetof(ModuleHeader, channelCount), MaxChannelCount + 1);
         },
         LoadCheck::ChannelCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, channelCount)); }},
        {"NoPatterns", true,
         [](ModuleImage& m, L) { m.putU32(offsetof(ModuleHeader, patternCount), 0); },
         LoadCheck::PatternCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, patternCount)); }},
        {"TooManyPatterns", true,
         [](ModuleImage& m, L) {
             // One past MaxPatternCount, reported at the patternCount field.
             m.putU32(offsetof(ModuleHeader, patternCount), MaxPatternCount + 1);
         },
         LoadCheck::PatternCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, patternCount)); }},
        {"NoOrders", true,
         [](ModuleImage& m, L) { m.putU32(offsetof(ModuleHeader, orderCount), 0); },
         LoadCheck::OrderCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, orderCount)); }},
        {"TooManyOrders", true,
         [](ModuleImage& m, L) { m.putU32(offsetof(ModuleHeader, orderCount), 256); },
         LoadCheck::OrderCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, orderCount)); }},
        {"TooManySamples", true,
         [](ModuleImage& m, L) {
             // One past MaxSampleCount, reported at the sampleCount field.
             m.putU32(offsetof(ModuleHeader, sampleCount), MaxSampleCount + 1);
         },
         LoadCheck::SampleCountRange, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, sampleCount)); }},
        {"TempoBelowThree", true,
         [](ModuleImage& m, L) { m.data()[offsetof(ModuleHeader, initialTempo)] = 2; },
         LoadCheck::InitialTempoTooLow, 0,
         [](L) { return HeaderField(offsetof(ModuleHeader, initialTempo)); }},
        {"PackedSizeCut", true, [](ModuleImage& m, L) { m.size = PackedSizeOffset + 2; },
         LoadCheck::PatternSizeTruncated, 0, [](L) { return uint64_t{PatternDataSizeOffset}; }},
        {"PatternDataSizeHalfRow", true,
         [](ModuleImage& m, L l) { m.putU32(PatternDataSizeOffset, l.patternDataSize + 8); },
         LoadCheck::PatternSizeNotWholeRows, 0, [](L) { return uint64_t{PatternDataSizeOffset}; }},
        {"PackedRunsPastImage", true,
         [](ModuleImage& m, L) { m.putU32(PackedSizeOffset, 0xFFFFFFF0u); },
         LoadCheck::PatternDataTruncated, 0, [](L) { return uint64_t{PackedRunsOffset}; }},
        {"RawCellsPastImage", false,
         [](ModuleImage& m, L) { m.putU32(PatternDataSizeOffset, 0xFFFFFFF0u); },
         LoadCheck::PatternDataTruncated, 0, [](L) { return uint64_t{RawPatternDataOffset}; }},
        {"RunSkipsPastBuffer", true, [](ModuleImage& m, L) { m.data()[PackedRunsOffset] = 255; },
         LoadCheck::PackedRunOverflow, 0, [](L) { return uint64_t{PackedRunsOffset}; }},
        {"LastRunOneCellTooFar", true,
         // The second run stores pattern 1, row 1, channel 1: the last cell. One more skip is too
         // far.
         [](ModuleImage& m, L) { ++m.data()[PackedRunsOffset + PackedRunSize]; },
         LoadCheck::PackedRunOverflow, 1,
         [](L) { return uint64_t{PackedRunsOffset + PackedRunSize}; }},
        {"InstrumentSectionPastImage", true,
         [](ModuleImage& m, L l) { m.putU32(SectionPrefix(l, SectionInstruments), 0x7FFFFFFF); },
         LoadCheck::SectionTruncated, SectionInstruments,
         [](L l) { return SectionPrefix(l, SectionInstruments); }},
        {"ImageEndsInChannelDefaults", true,
         [](ModuleImage& m, L l) { m.size = l.sections[SectionChannelDefaults].offset + 1; },
         LoadCheck::SectionTruncated, SectionChannelDefaults,
         [](L l) { return SectionPrefix(l, SectionChannelDefaults); }},
        {"ImageEndsBeforeLengthPrefix", true,
         [](ModuleImage& m, L l) {
             // The cut leaves three of the prefix's four bytes, so the failure is reported at the
             // prefix itself rather than inside the section.
             m.size = static_cast<uint32_t>(SectionPrefix(l, SectionOrderList) + 3);
         },
         LoadCheck::SectionTruncated, SectionOrderList,
         [](L l) { return SectionPrefix(l, SectionOrderList); }},
        {"OrderSectionShorterThanCount", true,
         [](ModuleImage& m, L l) { m.putU32(SectionPrefix(l, SectionOrderList), 4); },
         LoadCheck::SectionTooShort, SectionOrderList,
         [](L l) { return SectionPrefix(l, SectionOrderList); }},
        {"SampleInfoSectionShort", true,
         [](ModuleImage& m, L l) {
             // A sample-info section four bytes shorter than one record cannot hold even the first
             // of the header's samples.
             m.putU32(SectionPrefix(l, SectionSampleInfos), SampleInfoRecordSize - 4);
         },
         LoadCheck::SectionTooShort, SectionSampleInfos,
         [](L l) { return SectionPrefix(l, SectionSampleInfos); }},
        {"PatternWithoutRows", true,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionPatternRows, 1), 0); },
         LoadCheck::PatternRowsRange, 1, [](L l) { return TableEntry(l, SectionPatternRows, 1); }},
        {"Pattern256Rows", true,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionPatternRows, 0), 256); },
         LoadCheck::PatternRowsRange, 0, [](L l) { return TableEntry(l, SectionPatternRows, 0); }},
        {"RowsDisagreeWithDataSize", true,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionPatternRows, 1), 3); },
         LoadCheck::PatternSizeMismatch, 0, [](L) { return uint64_t{PatternDataSizeOffset}; }},
        {"RawRowsDisagreeWithDataSize", false,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionPatternRows, 0), 3); },
         LoadCheck::PatternSizeMismatch, 0, [](L) { return uint64_t{PatternDataSizeOffset}; }},
        {"FirstOrderSkipMarker", true,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionOrderList, 0), OrderSkip); },
         LoadCheck::FirstOrderNotPattern, 0,
         [](L l) { return TableEntry(l, SectionOrderList, 0); }},
        {"FirstOrderMissingPattern", true,
         [](ModuleImage& m, L l) { m.putU32(TableEntry(l, SectionOrderList, 0), 2); },
         LoadCheck::FirstOrderNotPattern, 0,
         [](L l) { return TableEntry(l, SectionOrderList, 0); }},
        {"SampleMapNamesMissingSample", true,
         [](ModuleImage& m, L l) {
             // Entry 119 of the first instrument's sample map, two bytes per entry, is set to 1;
             // with SmallModule's samples index 1 is past the last one, while AcceptsTheLimits
             // adds a sample and the same value passes.
             m.putU16(
                 l.sections[SectionInstruments].offset + offsetof(Instrument, sampleMap) + 119 * 2,
                 1);
         },
         LoadCheck::SampleMapEntryRange, 0,
         [](L l) {
             return l.sections[SectionInstruments].offset + offsetof(Instrument, sampleMap) +
                    119 * 2;
         }},
        {"ImageEndsInSampleHeader", true,
         [](ModuleImage& m, L l) { m.size = l.firstSampleBlock + SampleHeaderSize - 1; },
         LoadCheck::SampleHeaderTruncated, 0, [](L l) { return uint64_t{l.firstSampleBlock}; }},
        {"SampleDataOneBytePastImage", true,
         [](ModuleImage& m, L l) {
             // Adding one to the stored length makes the sample data end one byte past the image.
             uint64_t field = l.firstSampleBlock + SampleHeaderLengthOffset;
             m.putU32(field, m.u32(field) + 1);
         },
         LoadCheck::SampleDataTruncated, 0,
         [](L l) { return l.firstSampleBlock + uint64_t{SampleHeaderLengthOffset}; }},
        {"SampleDataLengthHuge", true,
         [](ModuleImage& m, L l) {
             // Added to the field's offset this length does not fit in 32 bits, and the check must
             // still report truncated data at the length field.
             m.putU32(l.firstSampleBlock + SampleHeaderLengthOffset, 0xFFFFFFFFu);
         },
         LoadCheck::SampleDataTruncated, 0,
         [](L l) { return l.firstSampleBlock + uint64_t{SampleHeaderLengthOffset}; }},
    };
}

// ModuleLoaderTest supplies the player and sound objects used below; the parameter is one
// Corruption.
class CorruptedModule : public ModuleLoaderTest,
                        public ::testing::WithParamInterface<Corruption> {};

TEST_P(CorruptedModule, IsRejectedWithItsReasonAndLeavesNothingBehind) {
    const Corruption& c = GetParam();
    ModuleContent content = SmallModule();
    content.packed = c.packed;
    ModuleImage image(BuildModuleImage(content));
    // Taken before corrupting, because the expected offsets come from the valid image.
    const ModuleLayout valid = image.layout();
    c.corrupt(image, valid);
    // Snapshot after corrupting: load must leave these bytes as they are, so the comparison at the
    // end shows that nothing was decoded in place.
    const std::vector<uint32_t> corrupted = image.words;

    LoadError error;
    // No layout is wanted here, only the error.
    EXPECT_FALSE(CheckModuleImage(image.data(), image.size, nullptr, &error));
    EXPECT_EQ(error.check, c.check) << LoadCheckText(error.check);
    EXPECT_EQ(error.record, c.record);
    EXPECT_EQ(error.offset, c.offset(valid));

    // Counting starts just before load, so the zero below means the image is rejected before any
    // allocation.
    CountingHeap heap;
    EXPECT_FALSE(player->load(image.data(), image.size));
    EXPECT_EQ(heap.allocations, 0);
    EXPECT_EQ(player->loadFailure.check, c.check);
    EXPECT_EQ(player->channels, nullptr);
    EXPECT_EQ(player->patternData, nullptr);
    EXPECT_EQ(player->channelCount, 0u);
    EXPECT_EQ(sound->sampleCount(), 0u);
    EXPECT_EQ(image.words, corrupted) << "a rejected image is left as it was";
}

// Each case runs under its own name taken from Corruption::name.
INSTANTIATE_TEST_SUITE_P(EveryRule, CorruptedModule, ::testing::ValuesIn(Corruptions()),
                         [](const ::testing::TestParamInfo<Corruption>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST(ModuleCheck, RejectsAnImageAtAMisalignedAddress) {
    ModuleImage image(BuildModuleImage(SmallModule()));
    // One extra word leaves room to copy the image starting one byte in; start is then off the
    // word alignment of the vector's data, while the bytes themselves are unchanged.
    std::vector<uint32_t> shifted(image.words.size() + 1);
    uint8_t* start = reinterpret_cast<uint8_t*>(shifted.data()) + 1;
    std::memcpy(start, image.data(), image.size);
    LoadError error;
    EXPECT_FALSE(CheckModuleImage(start, image.size, nullptr, &error));
    EXPECT_EQ(error.check, LoadCheck::ImageMisaligned);
}

TEST(ModuleCheck, EveryTruncationOfAValidImageIsRejected) {
    ModuleContent content = SmallModule();
    // The added 16-bit sample means the truncations also pass through a sample block that holds
    // data.
    content.samples.push_back(ModuleSample::Pcm16({100, -100, 300}, 22050));
    ModuleImage image(BuildModuleImage(content));
    // Every shorter size, 0 included, must fail and name a check.
    for (uint32_t size = 0; size < image.size; ++size) {
        LoadError error;
        EXPECT_FALSE(CheckModuleImage(image.data(), size, nullptr, &error)) << "size " << size;
        EXPECT_NE(error.check, LoadCheck::None) << "size " << size;
    }
    // Both the layout and the error pointer may be null.
    EXPECT_TRUE(CheckModuleImage(image.data(), image.size, nullptr, nullptr));
}

// Values at the edges of what the checks allow.
TEST(ModuleCheck, AcceptsTheLimits) {
    ModuleContent content = SmallModule();
    content.initialTempo = MinInitialTempo;
    // The first entry must name an existing pattern; the later ones may be markers or any value.
    content.orders = {1, OrderSkip, 0,   OrderEnd,  1,
                      2, 253,       256, 0xFFFFFFFF};  // later entries may name no pattern
    // Both row limits at once: pattern 1 at MaxPatternRows and pattern 0 with a single row.
    content.patterns[1] = ModulePattern::Empty(MaxPatternRows, content.channelCount);
    content.patterns[0] = ModulePattern::Empty(1, content.channelCount);
    // With the extra empty sample, the map entry that SampleMapNamesMissingSample rejects becomes
    // valid.
    content.instruments[0].sampleMap[119] = 1;
    content.samples.push_back(ModuleSample::Empty());
    ModuleImage image(BuildModuleImage(content));
    LoadError error;
    EXPECT_TRUE(CheckModuleImage(image.data(), image.size, nullptr, &error))
        << LoadCheckText(error.check);
}

// The header's largest allowed values pass its range checks; later checks may still reject the
// sizes they imply for the small module.
TEST(ModuleCheck, HeaderFieldsAtTheirUpperLimitsPassTheHeaderChecks) {
    struct Limit {
        size_t offset;
        uint32_t value;
    };
    const Limit limits[] = {
        {offsetof(ModuleHeader, channelCount), MaxChannelCount},
        {offsetof(ModuleHeader, patternCount), MaxPatternCount},
        {offsetof(ModuleHeader, orderCount), MaxOrderCount},
        {offsetof(ModuleHeader, sampleCount), MaxSampleCount},
        {offsetof(ModuleHeader, initialTempo), 255},
    };
    for (const Limit& limit : limits) {
        ModuleImage image(BuildModuleImage(SmallModule()));
        // initialTempo is a single byte; the other fields are written as 32-bit words.
        if (limit.offset == offsetof(ModuleHeader, initialTempo))
            image.data()[limit.offset] = static_cast<uint8_t>(limit.value);
        else
            image.putU32(limit.offset, limit.value);
        LoadError error;
        // The return value is ignored: only the check that was reached matters.
        CheckModuleImage(image.data(), image.size, nullptr, &error);
        // Relies on LoadCheck ordering the header range checks up to InitialTempoTooLow, so a
        // later check means that every header check passed.
        EXPECT_TRUE(error.check == LoadCheck::None || error.check > LoadCheck::InitialTempoTooLow)
            << "offset " << limit.offset << ": " << LoadCheckText(error.check);
    }
}

TEST(ModuleCheck, AcceptsSectionsLongerThanTheirCountsAndBytesAfterTheLastBlock) {
    ModuleImage image(BuildModuleImage(SmallModule()));
    ModuleLayout layout = image.layout();
    // Channel defaults of 2 channels grow to 4 bytes: still inside the same aligned room.
    image.putU32(layout.sections[SectionChannelDefaults].offset - 4, 4);
    // Seven filler bytes are appended after the last block.
    std::vector<uint8_t> bytes(image.data(), image.end());
    bytes.resize(bytes.size() + 7, 0xEE);
    ModuleImage longer(bytes);
    LoadError error;
    // The layout passed in is overwritten with the layout CheckModuleImage finds.
    EXPECT_TRUE(CheckModuleImage(longer.data(), longer.size, &layout, &error))
        << LoadCheckText(error.check);
    // The section keeps its declared length, and the layout ends where the original image did, so
    // the seven trailing bytes are not part of it.
    EXPECT_EQ(layout.sections[SectionChannelDefaults].length, 4u);
    EXPECT_EQ(layout.end, image.size);
}

}  // namespace
