/*
 * Checks how the software sound system copes when a RefusingHeap turns allocations down. Each case
 * refuses memory at one point and checks that the system is left consistent and still usable. It
 * then lets allocation succeed again. Covered are the voice pool, its slot array, the command
 * queue, rate callbacks, sample registration and a sample's private copy. Tick counts its calls
 * through the user pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "tests/support/refusing_heap.h"
#include "tests/support/audio_harness.h"

namespace {

bool Tick(void*, void* user, uint32_t) {
    ++*static_cast<int*>(user);
    return true;
}

class AllocationFailure : public ::testing::Test {
protected:
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    SampleEntry* entry = harness.addConstantSample(1000);
    RefusingHeap heap;
};

TEST_F(AllocationFailure, AFreshPoolThatCannotBeHadLeavesAnEmptyPool) {
    ASSERT_NE(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    harness.render(2000);  // ended, still allocated
    ASSERT_EQ(system->playingVoices, 0);
    heap.refuseAlloc = true;
    // A refused pool leaves no old voices behind: the pool ends empty, and the sample's use count
    // falls back to zero.
    EXPECT_FALSE(system->setVoiceCount(16));
    EXPECT_EQ(system->voiceCount, 0);
    EXPECT_EQ(system->voices, nullptr);
    EXPECT_EQ(system->allocatedVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);
    EXPECT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    // After forget clears the mixer's record, no pass is recorded because there are no voices.
    harness.mixer->forget();
    harness.render(10);  // no voices: nothing is rendered
    EXPECT_TRUE(harness.mixer->passes.empty());

    heap.refuseAlloc = false;
    // With allocation working again, a smaller pool can be set up and plays normally.
    ASSERT_TRUE(system->setVoiceCount(4));
    ASSERT_NE(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    harness.render(10);
    EXPECT_EQ(harness.mixer->framesMixedCount(&system->voices[0]), 10u);
}

TEST_F(AllocationFailure, SlotsThatCannotGrowBoundTheVoiceCount) {
    heap.refuseGrowth = true;
    EXPECT_FALSE(system->setVoiceCount(16));
    EXPECT_EQ(system->voiceCount, 8);  // the slots still hold eight
    heap.refuseGrowth = false;
    // The eight voices the slots hold all play, and a ninth request finds none free.
    for (int i = 0; i < 8; ++i) ASSERT_NE(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    harness.render(10);
}

TEST_F(AllocationFailure, ACommandThatCannotBeQueuedIsDropped) {
    heap.refuseAlloc = true;  // the empty queue has no storage yet
    system->setMasterVolume(5);
    EXPECT_EQ(system->masterVolume, 5);
    EXPECT_EQ(system->commandQueue.count, 0u);
    EXPECT_EQ(system->enqueuedSequence, 0u);  // its number is given back
    heap.refuseAlloc = false;

    // A callback registered afterwards does not wait for the dropped command.
    int ticks = 0;
    ASSERT_TRUE(system->addRateCallback(&ticks, 50.0f, &ticks, &Tick));
    harness.render(1);
    EXPECT_EQ(ticks, 1);
    // The render volume is still 255 because the dropped command never reached the renderer.
    EXPECT_EQ(system->renderMasterVolume, 255);
}

TEST_F(AllocationFailure, ARateCallbackThatCannotBeAddedIsRefused) {
    int ticks = 0;
    heap.refuseAlloc = true;
    EXPECT_FALSE(system->addRateCallback(&ticks, 50.0f, &ticks, &Tick));
    heap.refuseAlloc = false;
    harness.render(10);
    // The refused callback is never called.
    EXPECT_EQ(ticks, 0);
}

TEST_F(AllocationFailure, ASampleThatCannotBeRegisteredIsRefused) {
    std::vector<uint8_t> data(16, 0);
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 8363, 1, 16, data.data(), 0));
    uint32_t count = system->sampleCount();
    heap.refuseAlloc = true;
    EXPECT_EQ(system->addSample(sample), nullptr);
    heap.refuseAlloc = false;
    // A refused sample leaves the registered count as it was.
    EXPECT_EQ(system->sampleCount(), count);
}

TEST_F(AllocationFailure, APrivateCopyThatCannotBeHadFailsInit) {
    std::vector<uint8_t> data(16, 0);
    Sample sample;
    heap.refuseAlloc = true;
    EXPECT_FALSE(sample.init(SampleEncodingDelta, 8, 8363, 1, 16, data.data(), SampleInitCopyData));
    heap.refuseAlloc = false;
    EXPECT_EQ(sample.data, nullptr);
    EXPECT_EQ(sample.lengthBytes, 16u);  // the format is stored, the data is missing
    sample.decodeDelta();                // nothing to decode: stays encoded
    EXPECT_EQ(sample.encoding, SampleEncodingDelta);
}

}  // namespace
