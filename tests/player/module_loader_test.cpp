/*
 * Loads module images through the player and checks what load builds. Header values are copied
 * out; packed pattern data is unpacked into a block the player owns; raw pattern data and the
 * instrument, row, order and channel-default tables are used in place; samples are decoded in
 * place and registered with sound. Most tests load a RichModule image in packed and raw forms.
 * Others check the padding and alignment between sections and sample blocks, how gaps and odd
 * sizes in packed runs unpack, what unload and a second load free, that a failed allocation keeps
 * nothing, that decoding happens only once, and that the lookups return null outside their tables.
 */
#include <cstring>

#include "data/embedded_song.h"
#include "tests/player/module_test_fixture.h"

namespace {

using namespace moduletest;

// Three channels (channel defaults followed by one byte of padding), patterns of 3 and 5 rows,
// markers in the order list, two instruments with envelopes, and samples of every kind: 8-bit
// delta-coded, 16-bit delta-coded with a ping-pong loop, plain 8-bit with a loop, and empty.
ModuleContent RichModule(bool packed) {
    ModuleContent content;
    content.packed = packed;
    content.songFlags = LinearMode | CentredPanningCommand;
    content.memoryMaskA = 0x01FFFFFF;
    content.memoryMaskB = 0x5A5;
    content.instrumentFlags = InstrumentReplaysNote;
    content.channelCount = 3;
    content.initialGlobalVolume = 200;
    content.initialSpeed = 5;
    content.initialTempo = 110;
    content.channelDefaults = {-64, 0, 127};
    content.patterns.push_back(ModulePattern::Empty(3, 3));
    content.patterns.push_back(ModulePattern::Empty(5, 3));
    content.patterns[0].cell(0, 0, 3) = Cell(1, 49, 0x80 | 3, 0x20);
    content.patterns[0].cell(0, 0, 3).volume = 128;
    content.patterns[0].cell(2, 2, 3) = Cell(2, 255);
    content.patterns[1].cell(0, 1, 3) = Cell(2, 61);
    content.patterns[1].cell(4, 2, 3) = Cell(0, 0, 15, 0x40);
    content.patterns[1].cell(4, 2, 3).effect2 = 103;
    content.patterns[1].cell(4, 2, 3).param2 = 0x12;
    // Order 2 is a skip marker and order 4 the end marker; LookUpsStayInsideTheTables expects no
    // pattern for either.
    content.orders = {0, 1, OrderSkip, 0, OrderEnd};

    Instrument first = InstrumentForSample(0);
    first.envelopeFlags = VolumeEnvelopeOn | VolumeSustainOn;
    first.volumeEnvelopePoints[0] = {0, 0};
    first.volumeEnvelopePoints[1] = {4, 255};
    first.volumePointCount = 2;
    first.volumeSustainPoint = 1;
    first.fadeOut = 0x400;
    content.instruments.push_back(first);
    Instrument second = InstrumentForSample(1);
    // Map entries 60 and up name sample 2 and entry 0 names sample 3; the rest keep sample 1 from
    // InstrumentForSample(1), as the lookups test expects.
    for (uint32_t n = 60; n < InstrumentMapNotes; ++n) second.sampleMap[n] = 2;
    second.sampleMap[0] = 3;
    content.instruments.push_back(second);

    // The values listed are the decoded ones; with deltaCoded the image holds them delta-coded,
    // and load must turn them back into these values.
    ModuleSample delta8 = ModuleSample::Pcm8({10, 15, 10, -128, 127, 0}, 8363);
    delta8.deltaCoded = true;
    delta8.defaultVolume = 180;
    delta8.tuning = 128;
    delta8.defaultPanning = -20;
    delta8.relativeNote = -12;
    content.samples.push_back(delta8);
    ModuleSample delta16 = ModuleSample::Pcm16({1000, -1000, 32767, -32768, 5}, 22050);
    delta16.deltaCoded = true;
    delta16.loop = true;
    delta16.pingPong = true;
    delta16.loopStart = 1;
    delta16.loopEnd = 4;
    delta16.tuning = 200;
    content.samples.push_back(delta16);
    ModuleSample plain = ModuleSample::Pcm8({1, 2, 3}, 44100);  // 3 bytes: the next block aligns
    plain.loop = true;
    plain.loopEnd = 3;
    plain.relativeNote = 7;
    content.samples.push_back(plain);
    content.samples.push_back(ModuleSample::Empty());
    return content;
}

// The parameter picks packed (true) or raw (false) pattern data.
class ModuleLoad : public ModuleLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModuleLoad, RoundTripGivesBackTheModule) {
    const ModuleContent content = RichModule(GetParam());
    ModuleImage image(BuildModuleImage(content));
    ASSERT_TRUE(player->load(image.data(), image.size)) << LoadCheckText(player->loadFailure.check);
    EXPECT_EQ(player->loadFailure.check, LoadCheck::None);

    EXPECT_EQ(player->songFlags, content.songFlags);
    EXPECT_EQ(player->memoryMaskA, content.memoryMaskA);
    EXPECT_EQ(player->memoryMaskB, content.memoryMaskB);
    EXPECT_EQ(player->instrumentFlags, content.instrumentFlags);
    EXPECT_EQ(player->channelCount, 3u);
    EXPECT_EQ(player->patternCount, 2u);
    EXPECT_EQ(player->orderCount, 5u);
    EXPECT_EQ(player->instrumentCount, 2u);
    EXPECT_EQ(player->sampleCount, 4u);
    EXPECT_EQ(player->initialGlobalVolume, 200);
    EXPECT_EQ(player->initialSpeed, 5);
    EXPECT_EQ(player->initialTempo, 110);

    // Each cell, whether unpacked or used in place, must match the source cell.
    for (uint32_t p = 0; p < 2; ++p) {
        const ModulePattern& pattern = content.patterns[p];
        EXPECT_EQ(player->patternRows[p], pattern.rows);
        for (uint32_t i = 0; i < pattern.cells.size(); ++i)
            EXPECT_TRUE(SameCell(player->patternStarts[p][i], pattern.cells[i]))
                << "pattern " << p << " cell " << i;
    }
    // All patterns share one block: pattern 1 starts after pattern 0's 3 rows of 3 cells.
    EXPECT_EQ(player->patternStarts[0], player->patternData);
    EXPECT_EQ(player->patternStarts[1], player->patternData + 3 * 3);
    // Raw pattern data is used where it lies in the image; packed data is unpacked into a block
    // the player owns and must free.
    EXPECT_EQ(image.contains(player->patternData), !GetParam());
    EXPECT_EQ(player->patternDataOwned, GetParam() ? 1 : 0);

    // Tables used in place.
    EXPECT_TRUE(image.contains(player->instruments));
    EXPECT_TRUE(image.contains(player->patternRows));
    EXPECT_TRUE(image.contains(player->orderList));
    EXPECT_TRUE(image.contains(player->channelDefaults));
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&player->instruments[i], &content.instruments[i], sizeof(Instrument)),
                  0);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(player->orderList[i], content.orders[i]);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(player->channelDefaults[i], content.channelDefaults[i]);

    // Channel state is allocated and zeroed, one ChannelState per channel.
    ASSERT_NE(player->channels, nullptr);
    const std::vector<uint8_t> zeros(3 * sizeof(ChannelState), 0);
    EXPECT_EQ(std::memcmp(player->channels, zeros.data(), zeros.size()), 0);

    // Samples: decoded in place, looped as asked, registered.
    ASSERT_FALSE(image.contains(player->sampleInfos));
    EXPECT_EQ(sound->sampleCount(), 4u);
    for (uint32_t j = 0; j < 4; ++j) {
        const ModuleSample& source = content.samples[j];
        const SampleInfo& info = player->sampleInfos[j];
        EXPECT_EQ(info.defaultVolume, source.defaultVolume) << j;
        EXPECT_EQ(info.tuning, source.tuning) << j;
        // initialTuning starts out equal to the stored tuning.
        EXPECT_EQ(info.initialTuning, source.tuning) << j;
        EXPECT_EQ(info.defaultPanning, source.defaultPanning) << j;
        EXPECT_EQ(info.relativeNote, source.relativeNote) << j;
        EXPECT_EQ(info.sample.encoding, SampleEncodingPcm) << j;
        EXPECT_EQ(info.sample.lengthBytes, source.data.size()) << j;
        if (!source.data.empty()) {
            // Decoded in place: the data pointer lies inside the image and its bytes now hold the
            // decoded values.
            EXPECT_TRUE(image.contains(info.sample.data)) << j;
            EXPECT_EQ(std::memcmp(info.sample.data, source.data.data(), source.data.size()), 0)
                << j;
            EXPECT_EQ(info.sample.bits, source.bits) << j;
            EXPECT_EQ(info.sample.rate, source.rate) << j;
            EXPECT_EQ(info.sample.flags & SampleSigned, SampleSigned) << j;
            // Each sample with data gets a handle from sound that points at the same bytes.
            ASSERT_NE(info.sampleHandle, nullptr) << j;
            EXPECT_EQ(info.sampleHandle->sample.data, info.sample.data) << j;
        }
    }
    // Only sample 1 asked for ping-pong; sample 2 loops forward only and sample 0 does not loop.
    const Sample& looped = player->sampleInfos[1].sample;
    EXPECT_EQ(looped.flags & (SampleLoop | SamplePingPong), SampleLoop | SamplePingPong);
    EXPECT_EQ(looped.loopStart, 1u);
    EXPECT_EQ(looped.loopEnd, 4u);
    const Sample& plain = player->sampleInfos[2].sample;
    EXPECT_EQ(plain.flags & (SampleLoop | SamplePingPong), SampleLoop);
    EXPECT_EQ(plain.loopEnd, 3u);
    EXPECT_EQ(player->sampleInfos[0].sample.flags & SampleLoop, 0u);
}

// The all-zero header of a sample without data is a 28-byte block that is walked over; the
// Sample stays empty and the blocks after it are found.
TEST_P(ModuleLoad, AllZeroSampleHeaderIsWalkedOver) {
    ModuleContent content = RichModule(GetParam());
    // Moves the empty sample to index 1 so that blocks follow it and must still be found.
    std::swap(content.samples[1], content.samples[3]);
    ModuleImage image(BuildModuleImage(content));
    ASSERT_TRUE(player->load(image.data(), image.size)) << LoadCheckText(player->loadFailure.check);
    const Sample& empty = player->sampleInfos[1].sample;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.lengthBytes, 0u);
    EXPECT_EQ(empty.frameBytes(), 0u);
    // Index 3 now holds the delta-coded 16-bit sample, so it must also come back decoded.
    const Sample& after = player->sampleInfos[3].sample;
    ASSERT_EQ(after.lengthBytes, content.samples[3].data.size());
    EXPECT_EQ(std::memcmp(after.data, content.samples[3].data.data(), after.lengthBytes), 0);
}

INSTANTIATE_TEST_SUITE_P(PackedAndRaw, ModuleLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                             return caseInfo.param ? "Packed" : "Raw";
                         });

TEST_F(ModuleLoaderTest, ChannelDefaultsOfThreeChannelsAreFollowedByOnePaddingByte) {
    ModuleImage image(BuildModuleImage(RichModule(true)));
    // The 3 channel defaults take 3 bytes, then one zero byte pads up to the 4-byte boundary where
    // the first sample block starts.
    const ModuleLayout layout = image.layout();
    const ModuleSection& defaults = layout.sections[SectionChannelDefaults];
    EXPECT_EQ(defaults.length, 3u);
    EXPECT_EQ(defaults.offset % 4, 0u);
    EXPECT_EQ(layout.firstSampleBlock, defaults.offset + 4);
    EXPECT_EQ(image.data()[defaults.offset + 3], 0);
    // The 3-byte sample 2 is followed by one byte of padding before the empty sample's header.
    ASSERT_TRUE(player->load(image.data(), image.size));
    // Sample 2's 3 bytes are followed by one pad byte and then the empty sample's header, which
    // ends the image, so its data lies 3 + 1 + SampleHeaderSize bytes before the end.
    const uint8_t* plainData = player->sampleInfos[2].sample.data;
    EXPECT_EQ((plainData - image.data()) % 4, 0);
    EXPECT_EQ(image.end() - plainData, 3 + 1 + SampleHeaderSize);
}

TEST_F(ModuleLoaderTest, PackedSizeZeroLeavesEveryCellEmpty) {
    ModuleContent content = SmallModule();
    for (ModulePattern& pattern : content.patterns)
        pattern = ModulePattern::Empty(pattern.rows, content.channelCount);
    // With no nonempty cells the packed size is 0 and no runs are stored, so the instruments
    // section's length prefix sits at PackedRunsOffset and its data begins 4 bytes later.
    ModuleImage image(BuildModuleImage(content));
    ASSERT_EQ(image.u32(PackedSizeOffset), 0u);
    EXPECT_EQ(image.layout().sections[SectionInstruments].offset, PackedRunsOffset + 4);
    ASSERT_TRUE(player->load(image.data(), image.size)) << LoadCheckText(player->loadFailure.check);
    // Cells that no run fills must be left empty.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_TRUE(SameCell(player->patternData[i], PatternCell{})) << i;
}

// A gap of exactly 255 cells is one run; a longer gap is bridged by a run with an empty cell.
TEST_F(ModuleLoaderTest, LongGapsUnpackToEmptyCells) {
    ModuleContent content = SmallModule();
    content.channelCount = 4;
    // One 255-row pattern of 4 channels gives 1020 cells, with nonempty ones at 255 and 556.
    content.patterns = {ModulePattern::Empty(255, 4)};
    content.orders = {0};
    content.patterns[0].cells[255] = Cell(1, 1);
    content.patterns[0].cells[256 + 300] = Cell(1, 2);
    ModuleImage image(BuildModuleImage(content));
    // The first run's skip byte covers the 255 empty cells before cell 255. The 300 empty cells
    // from 256 to 555 are more than one skip byte can cover, so a run storing an empty cell
    // bridges them before a third run reaches 556: 3 runs in all.
    EXPECT_EQ(image.data()[PackedRunsOffset], 255);
    EXPECT_EQ(image.u32(PackedSizeOffset), 3 * PackedRunSize);
    ASSERT_TRUE(player->load(image.data(), image.size)) << LoadCheckText(player->loadFailure.check);
    for (uint32_t i = 0; i < 255 * 4; ++i)
        EXPECT_TRUE(SameCell(player->patternData[i], content.patterns[0].cells[i])) << i;
}

// (packedSize - 1) / 9 + 1 runs, the last one read in full; the sections start after it.
TEST_F(ModuleLoaderTest, PackedSizeNotAMultipleOfNineStillReadsWholeRuns) {
    ModuleImage image(BuildModuleImage(SmallModule()));
    // SmallModule packs into two runs; a size of PackedRunSize + 1 gives (10 - 1) / 9 + 1 = 2, so
    // both runs are still read in full and the order list after them is read from the right place.
    ASSERT_EQ(image.u32(PackedSizeOffset), 2 * PackedRunSize);
    image.putU32(PackedSizeOffset, PackedRunSize + 1);
    ASSERT_TRUE(player->load(image.data(), image.size)) << LoadCheckText(player->loadFailure.check);
    EXPECT_TRUE(SameCell(player->patternData[0], Cell(1, 49)));
    EXPECT_TRUE(SameCell(player->patternData[11], Cell(1, 61, 0x0F, 3)));
    EXPECT_EQ(player->orderList[1], 1u);
}

TEST_F(ModuleLoaderTest, UnloadFreesTheUnpackedPatternsButNotRawOnes) {
    // Each form uses its own player so that the count covers only that player's unload.
    for (bool packed : {true, false}) {
        ModuleImage image(BuildModuleImage(RichModule(packed)));
        ModulePlayer* other = NewObject<ModulePlayer>();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->load(image.data(), image.size));
        const std::vector<uint32_t> loaded = image.words;
        {
            // Counts only what unload frees.
            CountingHeap heap;
            other->unload();
            // The sample infos, the start table and the channels, plus the pattern block when it
            // was unpacked.
            EXPECT_EQ(heap.live, packed ? -4 : -3) << (packed ? "packed" : "raw");
        }
        EXPECT_EQ(image.words, loaded) << "unload leaves the image alone";
        other->destroy(DestroyAndFree);
    }
}

TEST_F(ModuleLoaderTest, UnloadLeavesThePlayerAsConstructed) {
    ModuleImage image(BuildModuleImage(RichModule(true)));
    ASSERT_TRUE(player->load(image.data(), image.size));
    player->unload();
    EXPECT_EQ(player->patternData, nullptr);
    EXPECT_EQ(player->sampleInfos, nullptr);
    EXPECT_EQ(player->patternStarts, nullptr);
    EXPECT_EQ(player->channels, nullptr);
    EXPECT_EQ(player->instruments, nullptr);
    EXPECT_EQ(player->orderList, nullptr);
    EXPECT_EQ(player->channelCount, 0u);
    EXPECT_EQ(player->sampleCount, 0u);
    EXPECT_EQ(player->patternDataOwned, 0);
}

TEST_F(ModuleLoaderTest, ASecondLoadReleasesTheFirstModule) {
    ModuleImage first(BuildModuleImage(RichModule(true)));
    ModuleImage second(BuildModuleImage(SmallModule()));
    ASSERT_TRUE(player->load(first.data(), first.size));
    // Counting starts after the first load, so the frees below are blocks that the second load
    // released.
    CountingHeap heap;
    ASSERT_TRUE(player->load(second.data(), second.size));
    // The first module's pattern block, sample infos, start table and channels.
    EXPECT_EQ(heap.frees, 4);
    EXPECT_EQ(player->channelCount, 2u);
    // The new tables are read from the second image.
    EXPECT_TRUE(second.contains(player->orderList));
}

// Every allocation the load itself needs may fail: load then returns false and keeps nothing.
TEST_F(ModuleLoaderTest, FailedAllocationRejectsTheModuleAndKeepsNothing) {
    ModuleContent content = RichModule(true);
    // One value of failAt for each allocation that loading a packed RichModule makes, the four
    // blocks freed on a second load.
    for (int failAt = 0; failAt < 4; ++failAt) {
        ModuleImage image(BuildModuleImage(content));
        const std::vector<uint32_t> original = image.words;
        CountingHeap heap;
        heap.failAt = failAt;
        EXPECT_FALSE(player->load(image.data(), image.size)) << failAt;
        EXPECT_EQ(player->loadFailure.check, LoadCheck::OutOfMemory) << failAt;
        // Blocks allocated before the failure must have been freed again.
        EXPECT_EQ(heap.live, 0) << failAt;
        EXPECT_EQ(player->channels, nullptr) << failAt;
        EXPECT_EQ(player->patternData, nullptr) << failAt;
        EXPECT_EQ(player->channelCount, 0u) << failAt;
        EXPECT_EQ(sound->sampleCount(), 0u) << failAt;
        EXPECT_EQ(image.words, original) << "samples are decoded only once load cannot fail";
    }
}

// Data decoded in the image is marked plain there, so that loading the image again gives the
// same samples rather than decoding them twice.
TEST_F(ModuleLoaderTest, LoadingAnImageAgainDoesNotDecodeItTwice) {
    const ModuleContent content = RichModule(true);
    ModuleImage image(BuildModuleImage(content));
    ASSERT_TRUE(player->load(image.data(), image.size));
    // A second player on the same image sees the data that the first load already decoded in
    // place.
    ModulePlayer* second = NewObject<ModulePlayer>();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->load(image.data(), image.size));
    // Samples 0 and 1 are the delta-coded ones, whose bytes a second decode would change.
    for (uint32_t j = 0; j < 2; ++j) {
        const Sample& sample = second->sampleInfos[j].sample;
        EXPECT_EQ(std::memcmp(sample.data, content.samples[j].data.data(), sample.lengthBytes), 0)
            << j;
    }
    second->destroy(DestroyAndFree);
}

// A sample that asks for its own copy is decoded in the copy; the image keeps the coded bytes,
// and unload frees the copy.
TEST_F(ModuleLoaderTest, CopiedSampleIsDecodedInItsCopy) {
    ModuleContent content = SmallModule();
    ModuleSample copied = ModuleSample::Pcm16({-5, 7, 300}, 8000);
    copied.deltaCoded = true;
    copied.copyData = true;
    content.samples[0] = copied;
    ModuleImage image(BuildModuleImage(content));
    const std::vector<uint32_t> original = image.words;
    // Counting starts before the player is created, so loaded includes every block that the player
    // holds.
    CountingHeap heap;
    ModulePlayer* other = NewObject<ModulePlayer>();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->load(image.data(), image.size));
    const Sample& sample = other->sampleInfos[0].sample;
    // The copy belongs to the player: it lies outside the image and lacks SampleNotOwned.
    EXPECT_FALSE(image.contains(sample.data));
    EXPECT_EQ(sample.flags & SampleNotOwned, 0u);
    EXPECT_EQ(std::memcmp(sample.data, copied.data.data(), copied.data.size()), 0);
    // The image still holds the coded bytes.
    EXPECT_EQ(image.words, original);
    const int loaded = heap.live;
    other->unload();
    // The copy goes with the sample infos, the start table, the channels and the pattern block.
    EXPECT_EQ(heap.live, loaded - 5);
    other->destroy(DestroyAndFree);
}

TEST_F(ModuleLoaderTest, LookUpsStayInsideTheTables) {
    ModuleImage image(BuildModuleImage(RichModule(true)));
    ASSERT_TRUE(player->load(image.data(), image.size));

    // Instrument numbers start at 1; 0 and numbers past the count give null.
    EXPECT_EQ(player->InstrumentByNumber(0), nullptr);
    EXPECT_EQ(player->InstrumentByNumber(1), &player->instruments[0]);
    EXPECT_EQ(player->InstrumentByNumber(2), &player->instruments[1]);
    EXPECT_EQ(player->InstrumentByNumber(3), nullptr);

    EXPECT_EQ(player->PatternStartOfOrder(0), player->patternStarts[0]);
    EXPECT_EQ(player->PatternStartOfOrder(1), player->patternStarts[1]);
    EXPECT_EQ(player->PatternStartOfOrder(2), nullptr);  // 254
    EXPECT_EQ(player->PatternStartOfOrder(3), player->patternStarts[0]);
    EXPECT_EQ(player->PatternStartOfOrder(4), nullptr);  // 255
    EXPECT_EQ(player->PatternStartOfOrder(5), nullptr);  // past the order list

    // Instrument 2 maps note 1 to sample 3, notes 2..60 to sample 1, notes 61..120 to sample 2.
    EXPECT_EQ(player->SampleInfoForNote(2, 1), &player->sampleInfos[3]);
    EXPECT_EQ(player->SampleInfoForNote(2, 60), &player->sampleInfos[1]);
    EXPECT_EQ(player->SampleInfoForNote(2, 61), &player->sampleInfos[2]);
    EXPECT_EQ(player->SampleInfoForNote(2, 120), &player->sampleInfos[2]);
    EXPECT_EQ(player->SampleInfoForNote(1, 100), &player->sampleInfos[0]);
    // Note 0, notes past the map, and instruments 0 or past the count give null.
    EXPECT_EQ(player->SampleInfoForNote(2, 0), nullptr);
    EXPECT_EQ(player->SampleInfoForNote(2, 121), nullptr);
    EXPECT_EQ(player->SampleInfoForNote(2, 255), nullptr);
    EXPECT_EQ(player->SampleInfoForNote(0, 1), nullptr);
    EXPECT_EQ(player->SampleInfoForNote(3, 1), nullptr);
}

TEST(EmbeddedSong, PassesTheLoaderChecks) {
    // Skipped when data/ holds no song image.
    if (EmbeddedSongSize == 0) GTEST_SKIP() << "no song image in data/";
    LoadError error;
    EXPECT_TRUE(CheckModuleImage(EmbeddedSongImage, EmbeddedSongSize, nullptr, &error))
        << LoadCheckText(error.check) << " at offset " << error.offset;
}

}  // namespace
