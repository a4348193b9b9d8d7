/*
 * Tests the sound system's lifecycle and bookkeeping: which instance is current, the default
 * values, the output format open chooses, the record-only voice operations of the base class,
 * resizing the voice pool, attaching a mixer, and registering samples. Most tests build an
 * AudioHarness and inspect the SoftwareSoundSystem's pool, slots, counters and sample entries
 * after a call. Base behaviour is checked on a SilentSoundSystem. Two Mixer subclasses override
 * reserve, one to fail and one to record its argument, and RefusingSoundSystem overrides
 * prepareSample. This lets the tests reach the failure paths of setMixer and addSample.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/current_sound_system.h"
#include "audio/float_mixer.h"
#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "memory/allocator.h"
#include "memory/object.h"
#include "tests/support/audio_harness.h"
#include "tests/support/recording_mixer.h"
#include "tests/support/silent_sound_system.h"

namespace {

// A Mixer whose reserve always fails.
class UnreservableMixer : public RecordingMixer {
public:
    bool reserve(uint32_t) override { return false; }
};

// A Mixer that records the size it was asked to reserve.
class ReserveRecordingMixer : public RecordingMixer {
public:
    bool reserve(uint32_t bytes) override {
        reserved.push_back(bytes);
        // The request is recorded, and the base reservation still runs so the mixer does get a
        // buffer.
        return RecordingMixer::reserve(bytes);
    }
    std::vector<uint32_t> reserved;
};

TEST(SoundSystem, TheFirstConstructedIsCurrentUntilDestroyed) {
    // Requires that no sound system is alive when the test starts.
    ASSERT_EQ(CurrentSoundSystem(), nullptr);
    auto* first = NewObject<ConvertingSoundSystem>();
    auto* second = NewObject<ConvertingSoundSystem>();
    EXPECT_EQ(CurrentSoundSystem(), first);
    // Destroying a later system leaves the first one current, and only the first one's destruction
    // clears it.
    second->destroy(DestroyAndFree);
    EXPECT_EQ(CurrentSoundSystem(), first);
    first->destroy(DestroyAndFree);
    EXPECT_EQ(CurrentSoundSystem(), nullptr);
}

TEST(SoundSystem, InitialValues) {
    SilentSoundSystem root;
    // The base starts at full volume, separation 127 and centre pan, with maxVoices 0. The
    // harness's software system allows 65535 voices and mirrors the three values in its
    // render-side fields.
    EXPECT_EQ(root.masterVolume, 255);
    EXPECT_EQ(root.panSeparation, 127);
    EXPECT_EQ(root.masterPan, 0);
    EXPECT_EQ(root.maxVoices, 0);
    AudioHarness harness;
    EXPECT_EQ(harness.system->maxVoices, 65535);
    EXPECT_EQ(harness.system->renderMasterVolume, 255);
    EXPECT_EQ(harness.system->renderPanSeparation, 127);
    EXPECT_EQ(harness.system->renderMasterPan, 0);
}

struct OpenCase {
    uint16_t bits;
    uint32_t rate;
    uint16_t channels;
    uint32_t format;
    bool result;
    uint32_t unsignedOutput;  // afterwards, starting from 7
};

TEST(SoundSystem, OpenChoosesTheAutomaticFormatFromTheWidth) {
    // Automatic picks signed output for 16 bits and unsigned for 8. An explicit format, even 5, is
    // stored as given. A width of 24 or 0, a zero rate, or zero channels fail and leave the field
    // at 7.
    const OpenCase cases[] = {
        {16, 44100, 2, OutputAutomatic, true, OutputSigned},
        {8, 22050, 1, OutputAutomatic, true, OutputUnsigned},
        {24, 44100, 2, OutputAutomatic, false, 7},
        {16, 44100, 2, OutputUnsigned, true, OutputUnsigned},
        {16, 44100, 2, 5, true, 5},
        {0, 44100, 2, OutputSigned, false, 7},
        {16, 0, 2, OutputSigned, false, 7},
        {16, 44100, 0, OutputSigned, false, 7},
    };
    for (const OpenCase& c : cases) {
        SilentSoundSystem root;
        root.unsignedOutput = 7;
        EXPECT_EQ(root.open(c.bits, c.rate, c.channels, c.format), c.result)
            << c.bits << " " << c.format;
        EXPECT_EQ(root.unsignedOutput, c.unsignedOutput) << c.bits << " " << c.format;
    }
    SilentSoundSystem root;
    root.open(24, 48000, 2, OutputAutomatic);  // refused, but the values are stored already
    EXPECT_EQ(root.outputBits, 24);
    EXPECT_EQ(root.outputRate, 48000u);
    EXPECT_EQ(root.outputChannels, 2);
}

TEST(SoundSystem, RootOperationsOnlyChangeTheRecords) {
    SilentSoundSystem root;
    Voice voice;
    root.pauseVoice(&voice);
    root.holdVoice(&voice);
    // The base only sets and clears flag bits on the voice record.
    EXPECT_EQ(voice.flags, VoicePaused | VoiceHeld);
    root.resumeVoice(&voice);
    root.unholdVoice(&voice);
    EXPECT_EQ(voice.flags, 0u);
    root.setVoiceFrequency(&voice, 8363);
    // A frequency of 0 is ignored, so 8363 stays.
    root.setVoiceFrequency(&voice, 0);
    EXPECT_EQ(voice.frequency, 8363u);
    // -128 is clamped to -127, and the same holds for separation and master pan below.
    root.setVoicePan(&voice, -128);
    EXPECT_EQ(voice.pan, -127);
    root.setVoiceVolume(&voice, 17);
    EXPECT_EQ(voice.volume, 17);
    root.setPanSeparation(-128);
    root.setMasterPan(-128);
    root.setMasterVolume(3);
    EXPECT_EQ(root.panSeparation, -127);
    EXPECT_EQ(root.masterPan, -127);
    EXPECT_EQ(root.masterVolume, 3);
    // The base has no mixer to attach, yet its prepareSample accepts even a null entry.
    EXPECT_FALSE(root.setMixer(nullptr));
    EXPECT_EQ(root.getMixer(), nullptr);
    EXPECT_TRUE(root.prepareSample(nullptr));
}

TEST(SoundSystem, RootRefusesEveryVoiceCount) {
    SilentSoundSystem root;
    EXPECT_FALSE(root.setVoiceCount(1));
    EXPECT_FALSE(root.setVoiceCount(0));
    EXPECT_EQ(root.voices, nullptr);
}

TEST(SoundSystem, SetVoiceCountSizesPoolAndSlots) {
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    // A count of 0 is refused.
    EXPECT_FALSE(system->setVoiceCount(0));
    Voice* pool = system->voices;
    VoiceSlot* slots = system->slots;
    EXPECT_TRUE(system->setVoiceCount(8));  // the current count touches nothing
    EXPECT_EQ(system->voices, pool);
    EXPECT_EQ(system->slots, slots);
    ASSERT_TRUE(system->setVoiceCount(12));
    EXPECT_EQ(system->voiceCount, 12);
    // MemSize shows that the pool and slot arrays are resized to exactly 12 records each.
    EXPECT_EQ(MemSize(system->voices), 12 * sizeof(Voice));
    EXPECT_EQ(MemSize(system->slots), 12 * sizeof(VoiceSlot));
    ASSERT_TRUE(system->setVoiceCount(3));
    EXPECT_EQ(MemSize(system->slots), 3 * sizeof(VoiceSlot));
    // maxVoices caps the count, so a refused 5 leaves 3.
    system->maxVoices = 4;
    EXPECT_FALSE(system->setVoiceCount(5));
    EXPECT_EQ(system->voiceCount, 3);
}

TEST(SoundSystem, GrowingThePoolWhileAVoicePlaysKeepsItsAddressOrFails) {
    AudioHarness harness;
    SampleEntry* entry = harness.addConstantSample(100);
    Voice* voice = playSample(entry, harness.system, 0, 255, 0, 0, 0, 0);
    ASSERT_NE(voice, nullptr);
    Voice* pool = harness.system->voices;
    // With a voice playing the pool must not move: growth either keeps the address or fails and
    // leaves the count at 8.
    if (harness.system->setVoiceCount(64)) {
        EXPECT_EQ(harness.system->voices, pool);
        EXPECT_EQ(harness.system->voiceCount, 64);
    } else {
        EXPECT_EQ(harness.system->voiceCount, 8);
    }
    EXPECT_EQ(harness.system->voices, pool);
    EXPECT_NE(voice->flags & VoicePlaying, 0u);
}

// Lowering the count while voices play ends and releases the voices past the new count, which
// could otherwise no longer be rendered, stopped or released; a later grow finds them free.
TEST(SoundSystem, LoweringTheCountWhileVoicesPlayReleasesTheVoicesBeyondIt) {
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    SampleEntry* entry = harness.addConstantSample(64, 64, 0, 64);  // looped: plays until stopped
    Voice* played[8];
    for (Voice*& voice : played) {
        voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
        ASSERT_NE(voice, nullptr);
    }
    harness.render(16);  // every voice is bound to its slot
    Voice* pool = system->voices;
    // Shrinking keeps the array address. The voices at 3 to 7 are stopped and freed, which drops
    // the entry's use count from 8 to 3.
    ASSERT_TRUE(system->setVoiceCount(3));
    EXPECT_EQ(system->voices, pool);
    EXPECT_EQ(system->playingVoices, 3);
    EXPECT_EQ(system->allocatedVoices, 3);
    EXPECT_EQ(entry->useCount, 3u);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(played[i]->flags & (VoiceAllocated | VoicePlaying), 0u);
    harness.render(16);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(system->slots[i].voice, played[i]);

    ASSERT_TRUE(system->setVoiceCount(8));
    // Growing back, the next five starts return records 3 to 7 in order, found free at their old
    // addresses.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), played[i]) << "voice " << i;
    harness.render(16);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(system->slots[i].voice, played[i]) << "slot " << i;
    EXPECT_EQ(system->playingVoices, 8);
    EXPECT_EQ(entry->useCount, 8u);
}

TEST(SoundSystem, ReplacingThePoolDropsVoicesThatEndedWithoutAStop) {
    AudioHarness harness;
    SampleEntry* entry = harness.addConstantSample(10);
    Voice* voice = playSample(entry, harness.system, 44100, 255, 0, 0, 0, 0);
    ASSERT_NE(voice, nullptr);
    harness.render(64);  // the sample ends; the voice stays allocated and keeps its slot
    ASSERT_EQ(harness.system->playingVoices, 0);
    ASSERT_EQ(harness.system->slots[0].voice, voice);
    // This resize also releases the ended voice: the allocated and use counts drop to 0, and slot
    // 0 no longer points at it.
    ASSERT_TRUE(harness.system->setVoiceCount(4));
    EXPECT_EQ(harness.system->allocatedVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);
    EXPECT_EQ(harness.system->slots[0].voice, nullptr);
    harness.render(64);  // nothing refers to the old records
}

TEST(SoundSystem, SetMixerReservesOnlyForAMixerWithoutBuffer) {
    // Eight voices, 44100 Hz, stereo, and no recording mixer, so the system starts without one.
    AudioHarness harness(AudioHarness::Options{8, 44100, 2, false});
    auto* fresh = NewObject<ReserveRecordingMixer>();
    ASSERT_TRUE(harness.system->setMixer(fresh));
    // A mixer with no buffer gets 16384 bytes, which is the 2048-frame pass size seen in the
    // render tests.
    EXPECT_EQ(fresh->reserved, std::vector<uint32_t>{16384});
    EXPECT_EQ(fresh->buffer.size, 16384u);
    EXPECT_EQ(harness.system->getMixer(), fresh);
    EXPECT_TRUE(harness.system->setMixer(fresh));  // attaching it again keeps it

    auto* ready = NewObject<ReserveRecordingMixer>();
    // The base reserve is called directly so reserved stays empty; setMixer then finds a buffer
    // and does not reserve again.
    ASSERT_TRUE(ready->RecordingMixer::reserve(64));
    ASSERT_TRUE(harness.system->setMixer(ready));  // destroys the first one
    EXPECT_TRUE(ready->reserved.empty());
    EXPECT_EQ(harness.system->getMixer(), ready);
}

TEST(SoundSystem, AMixerThatCannotReserveIsRefusedAndTheOldOneIsGone) {
    AudioHarness harness;
    auto* broken = NewObject<UnreservableMixer>();
    // The failed attach has already dropped the previous mixer, so the system is left with none.
    EXPECT_FALSE(harness.system->setMixer(broken));
    EXPECT_EQ(harness.system->getMixer(), nullptr);
    DestroyObject(broken, DestroyAndFree);  // not taken over
    harness.render(16);                     // without a Mixer: nothing
    // With no mixer the output buffer keeps its zeros.
    EXPECT_EQ(harness.left, std::vector<int16_t>(16, 0));
}

TEST(SoundSystem, AddSampleRefusesEncodedAndMultiChannelSamples) {
    AudioHarness harness;
    std::vector<uint8_t> data(12, 0);
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingDelta, 8, 8363, 1, 12, data.data(), 0));
    // Delta-encoded data is refused, and so are three channels just below; neither one is
    // registered.
    EXPECT_EQ(harness.system->addSample(sample), nullptr);
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 8363, 3, 12, data.data(), 0));
    EXPECT_EQ(harness.system->addSample(sample), nullptr);
    EXPECT_EQ(harness.system->sampleCount(), 0u);

    for (uint16_t channels : {1, 2}) {
        Sample accepted;
        // Mono and stereo 16-bit samples are accepted. Each gets its owner set and no users yet,
        // and its data is shared rather than copied, hence SampleNotOwned on the entry.
        ASSERT_TRUE(
            accepted.init(SampleEncodingPcm, 16, 8363, channels, 12, nullptr, SampleSigned));
        SampleEntry* entry = harness.system->addSample(accepted);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->owner, harness.system);
        EXPECT_EQ(entry->useCount, 0u);
        EXPECT_EQ(entry->sample.flags, SampleSigned | SampleNotOwned);
        EXPECT_EQ(entry->sample.data, accepted.data);  // shared, not copied
        EXPECT_EQ(entry->sample.channels, channels);
        accepted.release();  // the owner frees its data; the entry never does
    }
}

TEST(SoundSystem, AnEmptyRecordIsRegisteredButCannotStartAVoice) {
    AudioHarness harness;
    Sample empty;
    // The all-zero record fails init yet is still registered; playSample then refuses it and takes
    // no voice.
    EXPECT_FALSE(empty.init(SampleEncodingPcm, 0, 0, 0, 0, nullptr, 0));
    SampleEntry* entry = harness.system->addSample(empty);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(playSample(entry, harness.system, 0, 255, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(harness.system->allocatedVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);
}

TEST(SoundSystem, SampleEntriesNeverMove) {
    AudioHarness harness;
    std::vector<int8_t> data(4, 1);
    std::vector<SampleEntry*> entries;
    for (int i = 0; i < 600; ++i) {
        SampleEntry* entry = harness.addSample(data);
        ASSERT_NE(entry, nullptr) << i;
        // Each entry's rate is set to its index, so a moved or overwritten entry would show up
        // below.
        entry->sample.rate = static_cast<uint32_t>(i);
        entries.push_back(entry);
    }
    ASSERT_EQ(harness.system->sampleCount(), 600u);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        // sampleAt returns the very pointers handed out at registration.
        EXPECT_EQ(harness.system->sampleAt(i), entries[i]);
        EXPECT_EQ(entries[i]->sample.rate, i);
    }
}

// A sound system whose prepareSample refuses every sample.
class RefusingSoundSystem : public ConvertingSoundSystem {
public:
    bool prepareSample(SampleEntry*) override { return false; }
};

TEST(SoundSystem, ARefusedPreparationUnregistersTheSample) {
    RefusingSoundSystem system;
    std::vector<uint8_t> data(4, 0);
    Sample sample;
    ASSERT_TRUE(sample.init(SampleEncodingPcm, 8, 8363, 1, 4, data.data(), 0));
    // When prepareSample fails, addSample returns null and the sample is not left in the list.
    EXPECT_EQ(system.addSample(sample), nullptr);
    EXPECT_EQ(system.sampleCount(), 0u);
}

TEST(SoundSystem, DestroyingASystemWithQueuedWorkFreesEverything) {
    // The leak checker sees what destruction leaves behind: a FloatMixer, voices, slots,
    // queued commands and samples.
    AudioHarness harness(AudioHarness::Options{8, 44100, 2, false});
    ASSERT_TRUE(harness.system->setMixer(NewObject<FloatMixer>()));
    SampleEntry* entry = harness.addConstantSample(100);
    ASSERT_NE(playSample(entry, harness.system, 0, 255, 0, 0, 0, 0), nullptr);
    harness.clock.advance(1000);
    // The master volume change is queued after the voice's four commands, and tearing down the
    // harness must free all five.
    harness.system->setMasterVolume(3);
    EXPECT_EQ(harness.system->commandQueue.count, 5u);  // start, frequency, pan, volume, master
}

}  // namespace
