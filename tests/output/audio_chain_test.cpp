/*
 * Tests SetUpAudioChain, which opens a sound system as 16-bit signed stereo at 44100 Hz with 8
 * voices and a FloatMixer, and CreateModulePlayer, which builds a player on that sound system.
 * When the device cannot be created, open fails and the chain attaches no voices and no mixer.
 * When the heap refuses the mixer's buffer, the voices are already set but no mixer stays
 * attached, and nothing leaks.
 */
#include "tests/output/output_fixture.h"

#include <typeinfo>

#include "audio/audio_chain.h"
#include "audio/converting_sound_system.h"
#include "audio/float_mixer.h"
#include "player/create_module_player.h"
#include "player/module_player.h"
#include "tests/support/refusing_heap.h"
#include "tools/common/module_writer.h"

namespace {

TEST_F(OutputStageTest, TheAudioChainIsTheProgramsFormatWithALinearFloatMixer) {
    build();
    ASSERT_TRUE(SetUpAudioChain(system));
    EXPECT_EQ(system->outputBits, 16);
    EXPECT_EQ(system->outputRate, 44100u);
    EXPECT_EQ(system->outputChannels, 2);
    EXPECT_EQ(system->unsignedOutput, 0u);
    EXPECT_EQ(system->voiceCount, 8);
    Mixer* attached = system->getMixer();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(typeid(*attached), typeid(FloatMixer));
    EXPECT_EQ(attached->interpolation, 1u);
    EXPECT_EQ(attached->amplification, 1);
    EXPECT_TRUE(attached->hasBuffer());
    // 44100 16-bit mono frames per second give 88200 bytes; a tenth of a second is 8820 bytes per
    // ring.
    EXPECT_EQ(device->buffers[OutputLeft].bytes, 8820u);
}

TEST_F(OutputStageTest, WithoutADeviceTheChainStopsAtOpen) {
    device->failCreate = true;
    build();
    EXPECT_FALSE(SetUpAudioChain(system));
    EXPECT_EQ(system->voiceCount, 0);
    EXPECT_EQ(system->getMixer(), nullptr);
}

TEST(AudioChain, AMixerRefusedForWantOfItsBufferIsFreed) {
    RefusingHeap heap;
    heap.refuseOver = 4096;  // the mixer's buffer (16 KB), not the mixer or the voice pool
    auto* system = NewObject<ConvertingSoundSystem>();
    ASSERT_NE(system, nullptr);
    // voiceCount is already AudioChainVoices, so the voices are set before the mixer fails.
    // heap.live is 0 after destroy, so the refused mixer left no block behind.
    EXPECT_FALSE(SetUpAudioChain(system));
    EXPECT_EQ(system->voiceCount, AudioChainVoices);
    EXPECT_EQ(system->getMixer(), nullptr);
    system->destroy(DestroyAndFree);
    EXPECT_EQ(heap.live, 0);
}

// The player's sound system is the current one: the first constructed.
TEST_F(OutputStageTest, CreateModulePlayerGivesNoneForARejectedModule) {
    build();
    ASSERT_TRUE(SetUpAudioChain(system));
    // A 64-byte block that is not a valid module image.
    alignas(4) uint8_t garbage[64] = {'V', 'X', 'm', 'x'};
    EXPECT_EQ(CreateModulePlayer(garbage, sizeof garbage), nullptr);
}

TEST_F(OutputStageTest, CreateModulePlayerLoadsAValidModule) {
    build();
    ASSERT_TRUE(SetUpAudioChain(system));
    ModuleContent content;
    content.channelCount = 1;
    content.patterns.push_back(ModulePattern::Empty(4, 1));
    content.orders = {0};
    content.samples.push_back(ModuleSample::Pcm8({0, 64, 0, -64}, 8363));
    content.instruments.push_back(InstrumentForSample(0));
    std::vector<uint8_t> bytes = BuildModuleImage(content);
    // Copying into uint32_t storage makes the image 4-byte aligned. The word count rounds up (10
    // bytes take 3 words), but the exact byte length is what gets passed.
    std::vector<uint32_t> image((bytes.size() + 3) / 4);
    std::memcpy(image.data(), bytes.data(), bytes.size());

    ModulePlayer* player = CreateModulePlayer(reinterpret_cast<uint8_t*>(image.data()),
                                              static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(player, nullptr);
    // The player uses the sound system built by the fixture, and loading registered the image's
    // single sample with it.
    EXPECT_EQ(player->soundSystem, system);
    EXPECT_EQ(system->sampleCount(), 1u);
    player->destroy(DestroyAndFree);
}

}  // namespace
