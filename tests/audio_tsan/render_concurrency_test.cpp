// One thread issues timed voice and master commands while another holds the sound system's lock
// and renders, as the output thread does. Built with the thread sanitizer, a race fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio/float_mixer.h"
#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "memory/object.h"
#include "platform/clock.h"
#include "tests/support/audio_harness.h"

namespace {

constexpr uint32_t RenderBlock = 256;
constexpr int Rounds = 250;  // volumes 2..251: they only grow

// What the render thread saw after each request: the values only commands change, which must
// follow the order the commands were issued in.
struct Observation {
    uint32_t executedSequence;
    uint8_t masterVolume;
    uint8_t slotVolume;
};

bool CountTick(void*, void* user, uint32_t) {
    static_cast<std::atomic<uint32_t>*>(user)->fetch_add(1);
    return true;
}

TEST(RenderConcurrency, CommandsFromAnotherThreadExecuteInOrderWithoutRaces) {
    AudioHarness::Options options;
    options.recordingMixer = false;
    AudioHarness harness(options);
    SoftwareSoundSystem* system = harness.system;
    ASSERT_TRUE(system->setMixer(NewObject<FloatMixer>()));
    system->getMixer()->setInterpolation(1);
    system->getMixer()->setAmplification(1);
    SampleEntry* entry = harness.addConstantSample(4000, 40, 1000, 3000);

    system->lock.Lock(true);
    Voice* voice = playSample(entry, system, 22050, 1, 0, 0, 0, 0);
    system->lock.Unlock();
    ASSERT_NE(voice, nullptr);

    std::atomic<bool> issuing{true};
    std::atomic<uint32_t> ticks{0};
    std::vector<Observation> observations;
    std::vector<int16_t> left(RenderBlock), right(RenderBlock);

    std::thread output([&] {
        bool last = false;
        while (!last) {
            // The queue is drained once issuing has ended: one more pass after that is seen.
            last = !issuing.load();
            system->lock.Lock(true);
            uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left.data()),
                                   reinterpret_cast<uint8_t*>(right.data())};
            system->render(outputs, RenderBlock);
            observations.push_back(
                {system->executedSequence, system->renderMasterVolume, system->slots[0].volume});
            if (last && system->commandQueue.count != 0) last = false;
            system->lastStamp = static_cast<uint32_t>(ClockMicroseconds());
            system->lock.Unlock();
            harness.clock.advance(RenderBlock * 1000000ull / 44100);
            std::this_thread::yield();
        }
    });

    std::atomic<uint32_t>* tickCounter = &ticks;
    ASSERT_TRUE(system->addRateCallback(tickCounter, 441.0f, tickCounter, &CountTick));
    for (int i = 1; i <= Rounds; ++i) {
        uint8_t value = static_cast<uint8_t>(i + 1);
        system->setVoiceVolume(voice, value);
        system->setVoiceFrequency(voice, 8000 + 10 * i);
        system->setVoicePan(voice, static_cast<int8_t>(i % 100));
        system->setMasterVolume(value);
        if (i % 50 == 0) {
            system->pauseVoice(voice);
            system->setPanSeparation(static_cast<int8_t>(i % 127));
            system->resumeVoice(voice);
        }
        harness.clock.advance(20);
        if (i % 16 == 0) std::this_thread::yield();
    }
    issuing.store(false);
    output.join();

    EXPECT_EQ(system->commandQueue.count, 0u);
    EXPECT_EQ(system->executedSequence, system->enqueuedSequence);
    // Five commands per voice start, four per round, three more every 50 rounds.
    EXPECT_EQ(system->enqueuedSequence, 4u + 4u * Rounds + 3u * (Rounds / 50));
    EXPECT_EQ(system->renderMasterVolume, Rounds + 1);
    EXPECT_EQ(system->slots[0].volume, Rounds + 1);
    EXPECT_EQ(system->slots[0].frequency, 8000u + 10 * Rounds);
    EXPECT_EQ(system->slots[0].state, 0);
    EXPECT_GT(ticks.load(), 0u);

    // Executed in issue order: the sequence and both volumes only grow, and the master volume
    // of a round never runs ahead of that round's voice volume, nor lags it by more than one.
    // Round 1's master volume is command 8.
    Observation before = {0, 0, 0};
    for (const Observation& o : observations) {
        ASSERT_GE(o.executedSequence, before.executedSequence);
        if (o.executedSequence >= 8) {
            ASSERT_GE(o.masterVolume, before.masterVolume);
            ASSERT_GE(o.slotVolume, before.slotVolume);
            ASSERT_TRUE(o.slotVolume == o.masterVolume || o.slotVolume == o.masterVolume + 1)
                << int(o.slotVolume) << " " << int(o.masterVolume);
            before = o;
        }
        before.executedSequence = o.executedSequence;
    }
}

}  // namespace
