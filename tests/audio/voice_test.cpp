/*
 * Tests how playSample fills and counts a pooled voice, how the sound system stops, ends, releases
 * and reuses voices, and how gains follow a voice's volume and pan. Every case runs against an
 * AudioHarness whose software sound system mixes into a recording mixer. Voice commands are
 * queued, and only a render executes them, so slot bindings show only after settle(). The Gains
 * cases reuse the same fixture, so each one starts from a fresh harness.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "tests/support/audio_harness.h"

namespace {

class Voices : public ::testing::Test {
protected:
    // Executes every queued command.
    void settle() { harness.render(1); }

    // Declared before system and entry because their initializers read it, and members initialize
    // in declaration order.
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    SampleEntry* entry = harness.addConstantSample(1000);
};

TEST_F(Voices, PlaySampleFillsInTheVoice) {
    // Frequency 0 takes the sample's rate, pan -128 takes the default pan, start frame 5000 lies
    // past the 1000-frame sample, and the last argument 1 asks the voice to release itself.
    Voice* voice = playSample(entry, system, 0, 200, -128, 5000, 0, 1);
    ASSERT_EQ(voice, &system->voices[0]);
    EXPECT_EQ(voice->owner, system);
    EXPECT_EQ(voice->sample, entry);
    EXPECT_EQ(voice->frequency, 44100u);  // the sample's rate
    EXPECT_EQ(voice->volume, 200);
    EXPECT_EQ(voice->pan, 0);  // the default pan of a mono sample
    EXPECT_EQ(voice->flags, VoiceAllocated | VoicePlaying | VoiceAutoRelease);
    EXPECT_EQ(entry->useCount, 1u);
    EXPECT_EQ(system->allocatedVoices, 1);
    EXPECT_EQ(system->playingVoices, 1);
    settle();
    // The start frame beyond the last frame starts at the last frame.
    EXPECT_EQ(harness.mixer->framesMixed(voice), std::vector<uint32_t>{999});
}

TEST_F(Voices, TheDefaultPanOfAStereoSampleIsLeft) {
    std::vector<uint8_t> data(8, 0);
    Sample stereo;
    ASSERT_TRUE(stereo.init(SampleEncodingPcm, 8, 8363, 2, 8, data.data(), SampleSigned));
    SampleEntry* stereoEntry = system->addSample(stereo);
    Voice* voice = playSample(stereoEntry, system, 0, 255, -128, 0, 0, 0);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->pan, -127);
    EXPECT_EQ(voice->frequency, 8363u);
}

// The pool holds eight voices; a voice that stops playing keeps its record until it is stopped or
// released.
TEST_F(Voices, AFullPoolRefusesNewVoicesEvenWhenSomeHaveEnded) {
    SampleEntry* shortEntry = harness.addConstantSample(4);
    std::vector<Voice*> voices;
    for (int i = 0; i < 8; ++i)
        voices.push_back(playSample(i < 4 ? shortEntry : entry, system, 44100, 255, 0, 0, 0, 0));
    harness.render(64);  // the four short voices end but stay allocated
    EXPECT_EQ(system->playingVoices, 4);
    EXPECT_EQ(system->allocatedVoices, 8);
    EXPECT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), nullptr);
    // The refused call adds no use, so only the four long voices count.
    EXPECT_EQ(entry->useCount, 4u);

    system->stopVoice(voices[2]);
    settle();
    // Once voices[2] is stopped and the queue has run, its record is the one handed out again.
    EXPECT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), voices[2]);
}

TEST_F(Voices, AHeldVoiceStaysHeldWhenReused) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    system->holdVoice(voice);
    system->stopVoice(voice);
    settle();
    ASSERT_EQ(voice->flags, VoiceHeld);
    // The seventh argument 1 starts the voice paused; VoiceHeld survives from the stop.
    Voice* again = playSample(entry, system, 0, 255, 0, 0, 1, 0);
    ASSERT_EQ(again, voice);
    EXPECT_EQ(again->flags, VoiceAllocated | VoicePlaying | VoicePaused | VoiceHeld);
}

TEST_F(Voices, EndPlayingAndReleaseAreHarmlessWhenRepeated) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    // Without auto-release, endPlaying only clears the playing state and returns false; the second
    // call changes no counts.
    EXPECT_FALSE(system->endPlaying(voice));  // not set to release itself
    EXPECT_FALSE(system->endPlaying(voice));
    EXPECT_EQ(system->playingVoices, 0);
    system->releaseVoice(voice);
    system->releaseVoice(voice);
    EXPECT_EQ(system->allocatedVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);

    // With auto-release, endPlaying also frees the voice and drops the sample's use count.
    Voice* self = playSample(entry, system, 0, 255, 0, 0, 0, 1);
    EXPECT_TRUE(system->endPlaying(self));
    EXPECT_EQ(system->allocatedVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);
}

TEST_F(Voices, FindSlotChecksTheBindingAndTheAllocation) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    // Before a render the play command has not run, so slot 0 is still unbound and counts as free.
    EXPECT_EQ(system->findSlot(voice, FindSlotFree), &system->slots[0]);
    EXPECT_EQ(system->findSlot(voice, FindSlotBound), nullptr);
    settle();
    EXPECT_EQ(system->findSlot(voice, FindSlotBound), &system->slots[0]);
    EXPECT_EQ(system->findSlot(voice, FindSlotFree), nullptr);
    // Mode 7 is neither FindSlotFree nor FindSlotBound, so it returns the slot whatever its
    // binding.
    EXPECT_EQ(system->findSlot(voice, 7), &system->slots[0]);     // other modes ask for nothing
    EXPECT_EQ(system->findSlot(&system->voices[1], 7), nullptr);  // not allocated
    Voice stranger;
    stranger.flags = VoiceAllocated;
    // A voice outside system->voices finds no slot even when it is marked allocated.
    EXPECT_EQ(system->findSlot(&stranger, 7), nullptr);  // not a record of the pool
}

// The three master inputs and the slot's volume and pan, followed by what updateGains must
// produce.
struct GainCase {
    uint8_t masterVolume;
    int8_t separation;
    int8_t masterPan;
    uint8_t volume;
    int8_t pan;
    uint8_t effectiveVolume;
    int8_t effectivePan;
    uint8_t left;
    uint8_t right;
};

class Gains : public Voices, public ::testing::WithParamInterface<GainCase> {};

TEST_P(Gains, FollowThePanLaw) {
    const GainCase& c = GetParam();
    system->renderMasterVolume = c.masterVolume;
    system->renderPanSeparation = c.separation;
    system->renderMasterPan = c.masterPan;
    VoiceSlot slot;
    slot.volume = c.volume;
    slot.pan = c.pan;
    // The side the voice pans towards keeps the effective volume and the other side falls, as in
    // pan 64 giving 126 left and 255 right; a centred voice gets 254 of 255 on each side.
    system->updateGains(&slot);
    EXPECT_EQ(slot.effectiveVolume, c.effectiveVolume);
    EXPECT_EQ(slot.effectivePan, c.effectivePan);
    EXPECT_EQ(slot.leftGain, c.left);
    EXPECT_EQ(slot.rightGain, c.right);
}

INSTANTIATE_TEST_SUITE_P(Defaults, Gains,
                         ::testing::Values(GainCase{255, 127, 0, 255, 0, 255, 0, 254, 254},
                                           GainCase{255, 127, 0, 255, -127, 255, -127, 255, 0},
                                           GainCase{255, 127, 0, 255, 127, 255, 127, 0, 255},
                                           GainCase{255, 127, 0, 255, 64, 255, 64, 126, 255},
                                           GainCase{255, 127, 0, 128, 0, 128, 0, 126, 126},
                                           GainCase{255, 127, 0, 0, 0, 0, 0, 0, 0}));

INSTANTIATE_TEST_SUITE_P(MasterValues, Gains,
                         ::testing::Values(
                             // Master volume 128 halves: 128 x 255 / 255 = 128.
                             GainCase{128, 127, 0, 255, 0, 128, 0, 126, 126},
                             // Separation 0 centres every voice; -127 mirrors them.
                             GainCase{255, 0, 0, 255, -127, 255, 0, 254, 254},
                             GainCase{255, -127, 0, 255, -127, 255, 127, 0, 255},
                             GainCase{255, -127, 0, 255, 64, 255, -64, 255, 126},
                             // Master pan 127 moves a centred voice by 255, clamped to 127.
                             GainCase{255, 127, 127, 255, 0, 255, 127, 0, 255},
                             GainCase{255, 127, -64, 200, 100, 200, -28, 200, 154}));

TEST_F(Voices, OneOutputChannelTakesTheEffectiveVolumeOnTheLeft) {
    AudioHarness mono(AudioHarness::Options{8, 44100, 1, true});
    VoiceSlot slot;
    slot.volume = 200;
    slot.pan = 127;
    slot.rightGain = 9;
    // With one output channel the pan is ignored and the right gain is cleared even though it held
    // 9.
    mono.system->updateGains(&slot);
    EXPECT_EQ(slot.leftGain, 200);
    EXPECT_EQ(slot.rightGain, 0);
}

TEST_F(Voices, UpdatingAllGainsTouchesOnlySlotsWithAVoice) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    // The slot has no voice bound, so updateAllGains leaves its left gain at 0 despite the volume.
    system->slots[1].volume = 255;  // no voice: left alone
    system->renderMasterVolume = 128;
    system->updateAllGains();
    EXPECT_EQ(system->slots[0].voice, voice);
    // Master volume 128 on a centred voice at full volume gives 126, matching the 128-volume
    // default case.
    EXPECT_EQ(system->slots[0].leftGain, 126);
    EXPECT_EQ(system->slots[1].leftGain, 0);
}

TEST_F(Voices, ASelfReleasingVoiceReachingTheEndFreesEverything) {
    SampleEntry* shortEntry = harness.addConstantSample(100);
    Voice* voice = playSample(shortEntry, system, 44100, 255, 0, 0, 0, 1);
    // After 50 of the sample's 100 frames the voice is still bound to slot 0.
    harness.render(50);
    EXPECT_EQ(system->slots[0].voice, voice);
    // Reaching the end of the sample ends the self-releasing voice, which unbinds slot 0 and
    // clears both counters and the use count.
    harness.render(100);
    EXPECT_EQ(system->allocatedVoices, 0);
    EXPECT_EQ(system->playingVoices, 0);
    EXPECT_EQ(shortEntry->useCount, 0u);
    EXPECT_EQ(system->slots[0].voice, nullptr);
    EXPECT_EQ(voice->flags & (VoiceAllocated | VoicePlaying), 0u);
}

}  // namespace
