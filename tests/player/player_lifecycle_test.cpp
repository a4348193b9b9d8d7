/*
 * Tests the module player's lifecycle against a converting sound system through the PlayerTest
 * fixture helpers (Load, Tick, Channel, TickCallback). play registers a tick callback at tempo × 2
 * / 5 per second with the player as its user. pause and resume flip the paused flag on that
 * callback and on every channel's voice. stop removes the callback and queues a stop for each
 * voice. A call made in a state where it has no job changes nothing. The tests also cover how
 * setVolume, construction, getName and the global Music registry behave.
 */
#include <cstring>
#include <new>

#include "audio/current_sound_system.h"
#include "memory/ptr_array.h"
#include "player/music_registry.h"
#include "player_fixture.h"

namespace {

// A two-channel song with a note on each channel in row 0.
ModuleContent TwoVoiceSong() {
    // The third argument of cell is the channel count, 2 here, passed to match SongModule. Notes
    // 49 and 61 are an octave apart.
    ModuleContent content = SongModule(2, 4);
    content.patterns[0].cell(0, 0, 2) = SongCell(1, 49);
    content.patterns[0].cell(0, 1, 2) = SongCell(1, 61);
    return content;
}

TEST_F(PlayerTest, PlayRegistersTheTickAtTempoTimesTwoFifths) {
    ModuleContent content = TwoVoiceSong();
    content.initialTempo = 110;
    Load(content);
    player->play();
    EXPECT_EQ(player->playing, 1);
    const RateCallback* callback = TickCallback();
    ASSERT_NE(callback, nullptr);
    // 110 × 2 / 5 = 44 ticks per second.
    EXPECT_FLOAT_EQ(callback->rate, 44.0f);
    EXPECT_EQ(callback->period, 1002u);
    EXPECT_EQ(callback->user, player);
}

// No Load comes first, so play has no module: it leaves the flag clear and registers no callback.
TEST_F(PlayerTest, PlayWithoutAModuleDoesNothing) {
    sound = NewObject<ConvertingSoundSystem>();
    ASSERT_NE(sound, nullptr);
    player = NewObject<ModulePlayer>();
    ASSERT_NE(player, nullptr);
    player->play();
    EXPECT_EQ(player->playing, 0);
    EXPECT_EQ(TickCallback(), nullptr);
}

// A player made while no sound system exists has no clock to play on: it loads its module (the
// samples stay unregistered), play leaves it stopped, the other lifecycle calls change nothing
// but the volume, and it is destroyed cleanly, loaded or not.
TEST(PlayerWithoutSoundSystem, LoadsPlaysNothingAndIsDestroyed) {
    // This is a plain TEST without the fixture, so no sound system may exist when it starts; the
    // whole test depends on that.
    ASSERT_EQ(CurrentSoundSystem(), nullptr);
    ModulePlayer* empty = NewObject<ModulePlayer>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->soundSystem, nullptr);
    empty->play();
    empty->setVolume(9);
    // A player that never loaded anything must still destroy with DestroyAndFree.
    empty->destroy(DestroyAndFree);

    ModulePlayer* player = NewObject<ModulePlayer>();
    ASSERT_NE(player, nullptr);
    std::vector<uint8_t> bytes = BuildModuleImage(TwoVoiceSong());
    // The bytes are copied into whole 32-bit words so that the image is 4-byte aligned. The size
    // is rounded up, so 10 bytes take 3 words, and the tail is zero-filled.
    std::vector<uint32_t> image((bytes.size() + 3) / 4, 0);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    ASSERT_TRUE(player->load(reinterpret_cast<uint8_t*>(image.data()),
                             static_cast<uint32_t>(bytes.size())));
    // With no sound system, loading registers no sample, so every handle stays null.
    EXPECT_EQ(player->sampleInfos[0].sampleHandle, nullptr);
    player->play();
    EXPECT_EQ(player->playing, 0);
    player->pause();
    player->resume();
    player->setVolume(100);
    // setVolume writes both musicVolume and masterVolume, even with no clock running.
    EXPECT_EQ(player->musicVolume, 100);
    EXPECT_EQ(player->masterVolume, 100);
    player->stop();
    EXPECT_EQ(player->playing, 0);
    EXPECT_EQ(player->paused, 0);
    player->destroy(DestroyAndFree);
}

// Construction clears the player from its name to its last field, rowTickCount, whatever the
// memory held before: two players built over different bytes are the same there.
TEST_F(PlayerTest, ConstructionClearsEveryField) {
    sound = NewObject<ConvertingSoundSystem>();
    ASSERT_NE(sound, nullptr);
    // Each buffer gets a different fill pattern. Any byte the constructor leaves alone would then
    // differ between the two players and make the memcmp below fail.
    alignas(ModulePlayer) unsigned char first[sizeof(ModulePlayer)];
    alignas(ModulePlayer) unsigned char second[sizeof(ModulePlayer)];
    std::memset(first, 0xA5, sizeof first);
    std::memset(second, 0x5A, sizeof second);
    ModulePlayer* a = new (first) ModulePlayer();
    ModulePlayer* b = new (second) ModulePlayer();
    // start and end bound the checked range, from name up to the byte just past rowTickCount.
    const size_t start = static_cast<size_t>(reinterpret_cast<unsigned char*>(a->name) - first);
    const size_t end =
        static_cast<size_t>(reinterpret_cast<unsigned char*>(&a->rowTickCount + 1) - first);
    // If the tail after rowTickCount is at least one alignment unit, a field lies outside the
    // checked range.
    EXPECT_LT(sizeof(ModulePlayer) - end, alignof(ModulePlayer)) << "a field after rowTickCount";
    EXPECT_EQ(std::memcmp(first + start, second + start, end - start), 0);
    EXPECT_EQ(a->masterVolume, 255);
    EXPECT_EQ(a->channels, nullptr);
    EXPECT_EQ(a->loadFailure.check, LoadCheck::None);
    EXPECT_EQ(a->rowTickCount, 0u);
    // Flag 0 is used instead of DestroyAndFree because both objects live in local byte arrays
    // rather than memory from NewObject.
    a->destroy(0);
    b->destroy(0);
}

// The observable state of a player: flags, song position and its callback.
struct Snapshot {
    // callbacks is the number of rate callbacks registered with the sound system. callbackPaused
    // is false when no tick callback exists.
    uint8_t playing, paused, currentRow;
    uint32_t rowTickCount, callbacks;
    bool callbackPaused;
    // Compares every field, so one EXPECT_TRUE can check that the whole observable state is
    // unchanged.
    bool operator==(const Snapshot& o) const {
        return playing == o.playing && paused == o.paused && currentRow == o.currentRow &&
               rowTickCount == o.rowTickCount && callbacks == o.callbacks &&
               callbackPaused == o.callbackPaused;
    }
};

// Setup is the state reached before the call. Call is the lifecycle method to apply in that state.
enum class Setup { Stopped, Playing, Paused };
enum class Call { Play, Pause, Resume, Stop };

struct WrongStateCase {
    const char* name;
    Setup setup;
    Call call;
};

class LifecycleWrongState : public PlayerTest,
                            public ::testing::WithParamInterface<WrongStateCase> {
protected:
    // A snapshot taken before and one taken after the call must compare equal.
    Snapshot Take() {
        const RateCallback* callback = TickCallback();
        return {player->playing,
                player->paused,
                player->currentRow,
                player->rowTickCount,
                sound->rateCallbacks.count,
                callback != nullptr && callback->paused != 0};
    }
};

TEST_P(LifecycleWrongState, ChangesNothing) {
    Load(TwoVoiceSong());
    if (GetParam().setup != Setup::Stopped) {
        player->play();
        // At six ticks a row, tick 1 plays row 0, tick 7 plays row 1 and tick 13 plays row 2.
        Tick(13);  // rows 0 to 2
    }
    if (GetParam().setup == Setup::Paused) player->pause();
    Snapshot before = Take();
    // The channel's voice and its flags are recorded separately because Snapshot does not cover
    // them. In the Stopped setup there is no voice, and the flags default to 0.
    Voice* voice = Channel(0).voice;
    uint32_t voiceFlags = voice != nullptr ? voice->flags : 0;
    switch (GetParam().call) {
        case Call::Play:
            player->play();
            break;
        case Call::Pause:
            player->pause();
            break;
        case Call::Resume:
            player->resume();
            break;
        case Call::Stop:
            player->stop();
            break;
    }
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(Channel(0).voice, voice);
    if (voice != nullptr) {
        EXPECT_EQ(voice->flags, voiceFlags);
    }
}

// There are seven cases, one per call that has nothing to do in its state. Stop from Playing or
// Paused is absent because it is a real transition. Each case's name becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Calls, LifecycleWrongState,
    ::testing::Values(WrongStateCase{"PlayWhilePlaying", Setup::Playing, Call::Play},
                      WrongStateCase{"PlayWhilePaused", Setup::Paused, Call::Play},
                      WrongStateCase{"PauseWhilePaused", Setup::Paused, Call::Pause},
                      WrongStateCase{"PauseWhileStopped", Setup::Stopped, Call::Pause},
                      WrongStateCase{"ResumeWhilePlaying", Setup::Playing, Call::Resume},
                      WrongStateCase{"ResumeWhileStopped", Setup::Stopped, Call::Resume},
                      WrongStateCase{"StopWhileStopped", Setup::Stopped, Call::Stop}),
    [](const ::testing::TestParamInfo<WrongStateCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

TEST_F(PlayerTest, PauseSilencesTheClockAndTheVoicesAndResumeWakesThem) {
    Load(TwoVoiceSong());
    player->play();
    // One tick plays row 0, which starts a voice on each channel.
    Tick();
    ASSERT_NE(Channel(0).voice, nullptr);
    ASSERT_NE(Channel(1).voice, nullptr);
    player->pause();
    EXPECT_EQ(player->paused, 1);
    // Pausing keeps the callback registered but marks it paused; stop is what removes it.
    EXPECT_NE(TickCallback()->paused, 0);
    EXPECT_NE(Channel(0).voice->flags & VoicePaused, 0u);
    EXPECT_NE(Channel(1).voice->flags & VoicePaused, 0u);
    player->resume();
    EXPECT_EQ(player->paused, 0);
    EXPECT_EQ(TickCallback()->paused, 0);
    EXPECT_EQ(Channel(0).voice->flags & VoicePaused, 0u);
    EXPECT_EQ(Channel(1).voice->flags & VoicePaused, 0u);
}

TEST_F(PlayerTest, StopWhilePausedRemovesTheTickStopsTheVoicesAndAPlayStartsOver) {
    Load(TwoVoiceSong());
    player->play();
    Tick(13);
    ASSERT_EQ(player->currentRow, 2);
    Voice* first = Channel(0).voice;
    Voice* second = Channel(1).voice;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    player->pause();
    // Stop works straight from the paused state: it clears both flags and drops the callback and
    // the voices.
    player->stop();
    EXPECT_EQ(player->playing, 0);
    EXPECT_EQ(player->paused, 0);
    EXPECT_EQ(TickCallback(), nullptr);
    EXPECT_EQ(Channel(0).voice, nullptr);
    EXPECT_EQ(Channel(1).voice, nullptr);
    // From outside the render loop the stops are queued for the next render pass.
    EXPECT_EQ(QueuedCommands(SoundCommandStop, first), 1);
    EXPECT_EQ(QueuedCommands(SoundCommandStop, second), 1);
    // After stop, play starts again from order 0, row 0 instead of resuming at row 2.
    player->play();
    EXPECT_NE(TickCallback(), nullptr);
    Tick();
    EXPECT_EQ(player->currentOrder, 0);
    EXPECT_EQ(player->currentRow, 0);
}

TEST_F(PlayerTest, SetVolumeZeroSilencesEveryVoiceAtOnceAndTheSongRunsOn) {
    Load(TwoVoiceSong());
    player->play();
    Tick();
    ASSERT_GT(Channel(0).voice->volume, 0);
    // Both volume fields change, and every live voice is recomputed at once, without waiting for a
    // tick.
    player->setVolume(0);
    EXPECT_EQ(player->musicVolume, 0);
    EXPECT_EQ(player->masterVolume, 0);
    EXPECT_EQ(Channel(0).voice->volume, 0);
    EXPECT_EQ(Channel(1).voice->volume, 0);
    // Counting the first tick, that makes seven ticks, so row 1 plays with the volume still at 0.
    Tick(6);
    EXPECT_EQ(player->playing, 1);
    EXPECT_EQ(player->currentRow, 1);
    EXPECT_EQ(Channel(0).voice->volume, 0);
    player->setVolume(255);
    EXPECT_EQ(Channel(0).voice->volume, 197);  // channel volume 200 through the chain
}

TEST_F(PlayerTest, GetNameWritesOnlyTheTerminator) {
    Load(SongModule());
    char buffer[4];
    std::memset(buffer, 'x', sizeof(buffer));
    // A size of 0 leaves every byte untouched. A size of 3 writes only a terminator at index 0 and
    // leaves the remaining bytes as they were.
    player->getName(buffer, 0);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    player->getName(buffer, 3);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(std::string(buffer + 1, 3), "xxx");
}

// The global MusicRegistry is swapped for a local one and restored at the end. Music objects add
// themselves on creation and remove themselves on destroy.
TEST(Music, RegistersWhileItExistsAndReportsNoName) {
    PtrArray registry;
    PtrArray* previous = MusicRegistry;
    MusicRegistry = &registry;
    Music* first = NewObject<Music>();
    Music* second = NewObject<Music>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(registry.count, 2u);
    EXPECT_EQ(first->musicVolume, 255);
    char name[16];
    // A size of 15 fits the whole placeholder name.
    first->getName(name, sizeof(name) - 1);
    EXPECT_STREQ(name, "[no name]");
    // The size counts characters before the terminator: 4 gives "[no " with the terminator at
    // index 4, which is why the buffer needs size + 1 bytes.
    first->getName(name, 4);
    EXPECT_STREQ(name, "[no ");
    first->setVolume(7);
    EXPECT_EQ(first->musicVolume, 7);
    first->destroy(DestroyAndFree);
    // Destroying the first object leaves only the second one, now at index 0.
    ASSERT_EQ(registry.count, 1u);
    EXPECT_EQ(registry[0], second);
    second->destroy(DestroyAndFree);
    EXPECT_EQ(registry.count, 0u);
    MusicRegistry = previous;
}

}  // namespace
