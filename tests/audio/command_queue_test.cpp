/*
 * Drives a software sound system through a test harness and checks both the command queue that
 * voice and master calls fill and the slot state that rendering applies. Each call changes the
 * voice or master value at once and appends a command. The command's delay counts output frames
 * since the previous stamp. Rendering executes a command once its delay is reached, so tests
 * render one frame (settle) or render past the delay before they read slot fields. Voices and
 * slots are parallel arrays, so a voice's slot is found by its index in the pool. The fixture's
 * sample has 1000 constant frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "tests/support/audio_harness.h"

namespace {

// Type, delay and argument of one queued command, without its sequence number, so a whole queue
// compares in one EXPECT_EQ.
struct QueuedCommand {
    uint32_t type;
    uint32_t delay;
    uint32_t argument;
    bool operator==(const QueuedCommand& other) const {
        return type == other.type && delay == other.delay && argument == other.argument;
    }
};

// Lets gtest print a mismatched command as {type, delay N, argument} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const QueuedCommand& c) {
    return out << "{" << c.type << ", delay " << c.delay << ", " << c.argument << "}";
}

class Commands : public ::testing::Test {
protected:
    // Copies the first count entries of the system's queue, in order, as triples.
    std::vector<QueuedCommand> queue() const {
        std::vector<QueuedCommand> commands;
        for (uint32_t i = 0; i < system->commandQueue.count; ++i) {
            const SoundCommand& c = system->commandQueue[i];
            commands.push_back({c.type, c.delay, c.argument});
        }
        return commands;
    }
    // Renders one output frame, which is enough to execute commands whose delay is 0.
    void settle() { harness.render(1); }
    // The pointer difference is the voice's index in the pool, and the slot at that same index is
    // the one its commands drive.
    VoiceSlot& slot(const Voice* voice) { return system->slots[voice - system->voices]; }

    // Declared before system and entry, so it is built first and both of them can read it during
    // initialisation.
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    SampleEntry* entry = harness.addConstantSample(1000);
};

// The first command has delay 0. Later delays are the elapsed microseconds times 44100 divided by
// one million, truncated. Sequence numbers start at 1, and lastStamp is the clock at the last
// call: 1000 + 22675.
TEST_F(Commands, TimedDelaysCountTheMicrosecondsSinceTheLastStamp) {
    system->setMasterVolume(10);
    harness.clock.advance(1000);
    system->setMasterVolume(20);  // 44100 x 1000 / 1000000 = 44.1
    harness.clock.advance(22675);
    system->setMasterPan(5);  // 999.97 frames
    EXPECT_EQ(queue(), (std::vector<QueuedCommand>{{SoundCommandMasterVolume, 0, 10},
                                                   {SoundCommandMasterVolume, 44, 20},
                                                   {SoundCommandMasterPan, 999, 5}}));
    EXPECT_EQ(system->lastStamp, 23675u);
    EXPECT_EQ(system->enqueuedSequence, 3u);
    EXPECT_EQ(system->commandQueue[2].sequence, 3u);
}

// The clock reads 5000 and the stamp sits 1000 below the 32-bit wrap, so the unsigned difference
// is 6000. That gives 6000 x 44100 / 1000000 = 264.6, truncated to 264.
TEST_F(Commands, TheElapsedTimeIsAnUnsigned32BitDifference) {
    harness.clock.advance(5000);
    system->lastStamp = 0xFFFFFFFFu - 999;  // the stamp before the clock's low bits wrapped
    system->setMasterVolume(1);
    EXPECT_EQ(system->commandQueue[0].delay, 264u);  // 6000 us
}

// playSample's arguments here are frequency, volume, pan, start frame and a pause flag, as the
// queued arguments show. Start takes the elapsed delay and its follow-ups carry 0, so a whole
// start applies in one frame; a paused start adds Pause right after Start.
TEST_F(Commands, StartVoiceIssuesStartThenImmediateFollowUps) {
    Voice* plain = playSample(entry, system, 8000, 100, 20, 3, 0, 0);
    harness.clock.advance(1000);
    Voice* paused = playSample(entry, system, 100, 50, -128, 0, 1, 0);
    EXPECT_EQ(queue(), (std::vector<QueuedCommand>{
                           {SoundCommandStart, 0, 3},
                           {SoundCommandFrequency, 0, 8000},
                           {SoundCommandPan, 0, 20},
                           {SoundCommandVolume, 0, 100},
                           {SoundCommandStart, 44, 0},
                           {SoundCommandPause, 0, 0},
                           {SoundCommandFrequency, 0, 256},  // 100 Hz reaches the slot as 256
                           {SoundCommandPan, 0, 0},
                           {SoundCommandVolume, 0, 50},
                       }));
    // The voice keeps the requested 100 Hz while its slot receives the clamped 256.
    EXPECT_EQ(paused->frequency, 100u);
    // 45 frames pass the second start's delay of 44, so all nine commands have executed.
    harness.render(45);
    EXPECT_EQ(slot(plain).state, 0);
    EXPECT_EQ(slot(paused).state, SlotPaused);
    EXPECT_EQ(slot(paused).frequency, 256u);
    EXPECT_EQ(system->executedSequence, 9u);
}

// stopVoice frees the voice, yet holdVoice still sets VoiceHeld on it. When playSample hands out
// the same voice again, its slot starts paused rather than held.
TEST_F(Commands, AHeldVoiceIsStartedPausedWithoutSettingTheHeldBit) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    system->stopVoice(voice);
    system->holdVoice(voice);  // not allocated: the flag changes, the command finds no slot
    settle();
    EXPECT_EQ(voice->flags, VoiceHeld);
    ASSERT_EQ(playSample(entry, system, 0, 255, 0, 0, 0, 0), voice);
    settle();
    EXPECT_EQ(slot(voice).state, SlotPaused);
}

// The slot frequency is clamped to 256..524288 Hz while the voice keeps the value asked for. The
// step is slot Hz x 4096 / 44100, rounded to nearest: 8363 gives 776.75 -> 777, and 100 -> 256
// gives 23.8 -> 24.
TEST_F(Commands, FrequencyCommandsClampAndComputeTheStep) {
    Voice* voice = playSample(entry, system, 8363, 255, 0, 0, 0, 0);
    settle();
    struct Case {
        uint32_t hz;
        uint32_t slotHz;
        int32_t step;
    };
    const Case cases[] = {{8363, 8363, 777},       {22050, 22050, 2048}, {44100, 44100, 4096},
                          {524288, 524288, 48696}, {100, 256, 24},       {1000000, 524288, 48696}};
    for (const Case& c : cases) {
        system->setVoiceFrequency(voice, c.hz);
        settle();
        EXPECT_EQ(voice->frequency, c.hz);
        EXPECT_EQ(slot(voice).frequency, c.slotHz) << c.hz;
        EXPECT_EQ(slot(voice).step, c.step) << c.hz;
    }
    // 0 re-sends the frequency the voice has.
    system->setVoiceFrequency(voice, 0);
    // A frequency of 0 queues the clamped value of the voice's 1000000 Hz and leaves the voice's
    // own frequency unchanged.
    EXPECT_EQ(queue().back(), (QueuedCommand{SoundCommandFrequency, 0, 524288}));
    EXPECT_EQ(voice->frequency, 1000000u);
}

TEST_F(Commands, StepsRoundHalvesUpward) {
    // A separate harness that, by the arithmetic below, outputs 8192 frames per second, so 1025 Hz
    // and 1023 Hz land on half steps.
    AudioHarness odd(AudioHarness::Options{8, 8192, 2, true});
    SampleEntry* oddEntry = odd.addConstantSample(100);
    // 1025 x 4096 / 8192 = 512.5 -> 513; 1023 -> 511.5 -> 512.
    Voice* up = playSample(oddEntry, odd.system, 1025, 255, 0, 0, 0, 0);
    Voice* down = playSample(oddEntry, odd.system, 1023, 255, 0, 0, 0, 0);
    odd.render(1);
    EXPECT_EQ(odd.system->slots[up - odd.system->voices].step, 513);
    EXPECT_EQ(odd.system->slots[down - odd.system->voices].step, 512);
}

// Voice 3 was never allocated. Every operation, startVoice included, enqueues nothing and leaves
// the voice's fields and the playing count at zero.
TEST_F(Commands, OperationsOnAFreeVoiceIssueNothing) {
    Voice* voice = &system->voices[3];
    system->startVoice(voice, 0);
    system->stopVoice(voice);
    system->pauseVoice(voice);
    system->resumeVoice(voice);
    system->setVoiceVolume(voice, 9);
    system->setVoiceFrequency(voice, 9000);
    system->setVoicePan(voice, 9);
    system->setVoicePosition(voice, 9);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(voice->volume, 0);
    EXPECT_EQ(voice->frequency, 0u);
    EXPECT_EQ(system->getVoicePosition(voice), 0u);
    EXPECT_EQ(system->playingVoices, 0);
}

// Setters update the voice at once and only enqueue, so the slot keeps its old pan until rendering
// reaches the 44-frame delay. Pan -128 is stored as -127 and queued as its byte 0x81. At volume
// 128 and pan -127 the gains come out as 128 left and 0 right.
TEST_F(Commands, VoiceValuesChangeAtOnceAndTheSlotAtTheCommand) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    harness.clock.advance(1000);
    system->setVoicePan(voice, -128);
    system->setVoiceVolume(voice, 128);
    system->pauseVoice(voice);
    EXPECT_EQ(voice->pan, -127);
    EXPECT_EQ(voice->volume, 128);
    EXPECT_EQ(voice->flags & VoicePaused, VoicePaused);
    EXPECT_EQ(slot(voice).pan, 0);
    EXPECT_EQ(queue().front(), (QueuedCommand{SoundCommandPan, 44, 0x81}));
    harness.render(45);
    EXPECT_EQ(slot(voice).pan, -127);
    EXPECT_EQ(slot(voice).volume, 128);
    EXPECT_EQ(slot(voice).leftGain, 128);
    EXPECT_EQ(slot(voice).rightGain, 0);
    EXPECT_EQ(slot(voice).state, SlotPaused);
    // Resume then hold within one frame leaves the slot held; unhold returns it to plain playing
    // (state 0).
    system->resumeVoice(voice);
    system->holdVoice(voice);
    settle();
    EXPECT_EQ(slot(voice).state, SlotHeld);
    system->unholdVoice(voice);
    settle();
    EXPECT_EQ(slot(voice).state, 0);
}

// The master setters store -128 as -127 but queue the raw byte 0x80, so the render-side copies
// take -128 when the commands execute. Until then the render copies keep their old values.
TEST_F(Commands, MasterValuesReachTheGainsAtTheirCommand) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    system->setPanSeparation(-128);
    system->setMasterPan(-128);
    EXPECT_EQ(system->panSeparation, -127);
    EXPECT_EQ(system->masterPan, -127);
    // The commands carry the value as given.
    EXPECT_EQ(queue(), (std::vector<QueuedCommand>{{SoundCommandPanSeparation, 0, 0x80},
                                                   {SoundCommandMasterPan, 0, 0x80}}));
    EXPECT_EQ(system->renderMasterPan, 0);
    system->setMasterVolume(128);
    settle();
    EXPECT_EQ(system->renderPanSeparation, -128);
    EXPECT_EQ(system->renderMasterPan, -128);
    EXPECT_EQ(system->renderMasterVolume, 128);
    // Voice volume 255 at master volume 128 gives an effective volume of 128.
    EXPECT_EQ(slot(voice).effectiveVolume, 128);
    EXPECT_EQ(slot(voice).leftGain, 128);  // pushed fully left by the master pan
    EXPECT_EQ(slot(voice).rightGain, 0);
}

// The sample has 300 frames with a loop from 100 to 200. Start copies the end and loop bounds into
// the slot in units of FramePositionOne, and the loop length is end minus start.
TEST_F(Commands, StartBindsTheSlotFromTheSample) {
    SampleEntry* looped = harness.addConstantSample(300, 1, 100, 200, true);
    Voice* voice = playSample(looped, system, 0, 255, 0, 7, 0, 0);
    settle();
    VoiceSlot& s = slot(voice);
    EXPECT_EQ(s.voice, voice);
    EXPECT_EQ(s.end, 300u * FramePositionOne);
    EXPECT_EQ(s.loopStart, 100u * FramePositionOne);
    EXPECT_EQ(s.loopEnd, 200u * FramePositionOne);
    EXPECT_EQ(s.loopLength, 100u * FramePositionOne);
    EXPECT_EQ(PositionToFrame(s.position), 8u);  // frame 7, then one output frame at step 4096
    EXPECT_EQ(system->getVoicePosition(voice), 8u);
}

// 1,100,000 frames exceed what a slot can address, so end is cut to FramePositionMaxFrames. Loop
// bounds past the cut collapse onto the end, with length 0.
TEST_F(Commands, AHugeSampleIsCutAtTheLargestFramePosition) {
    std::vector<uint8_t> data(1100000, 0);
    Sample big;
    ASSERT_TRUE(big.init(SampleEncodingPcm, 8, 44100, 1, 1100000, data.data(), SampleSigned));
    big.setLoop(1090000, 1050000, 0);
    SampleEntry* bigEntry = system->addSample(big);
    Voice* voice = playSample(bigEntry, system, 0, 255, 0, 1099999, 0, 0);
    settle();
    VoiceSlot& s = slot(voice);
    EXPECT_EQ(s.end, FramePositionMaxFrames * FramePositionOne);
    EXPECT_EQ(s.loopStart, s.end);
    EXPECT_EQ(s.loopEnd, s.end);
    EXPECT_EQ(s.loopLength, 0u);
    // The start frame lies beyond the end too: nothing is mixed and playing ends.
    harness.render(1);
    EXPECT_EQ(harness.mixer->framesMixedCount(voice), 0u);
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
}

// Stopping a paused, self-releasing voice frees its slot and clears the paused state. It also
// drops the allocated, playing and sample-use counts to 0.
TEST_F(Commands, StopReleasesTheVoiceAndFreesItsSlotUnpaused) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 1, 1);  // paused, releases itself
    settle();
    ASSERT_EQ(slot(voice).state, SlotPaused);
    system->stopVoice(voice);
    settle();
    EXPECT_EQ(slot(voice).voice, nullptr);
    EXPECT_EQ(slot(voice).state, 0);
    EXPECT_EQ(system->allocatedVoices, 0);
    EXPECT_EQ(system->playingVoices, 0);
    EXPECT_EQ(entry->useCount, 0u);
    // The next voice on that index starts unpaused.
    Voice* next = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    ASSERT_EQ(next, voice);
    settle();
    EXPECT_EQ(slot(next).state, 0);
    EXPECT_EQ(harness.mixer->framesMixedCount(next), 1u);
}

// The sample has 1000 frames, so position 1000 is exactly its end.
TEST_F(Commands, PositionBeyondTheEndEndsAndInsideRestarts) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    system->setVoicePosition(voice, 1000);  // at the end: playing ends, the voice stays
    settle();
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
    EXPECT_EQ(system->playingVoices, 0);
    EXPECT_EQ(slot(voice).voice, voice);
    EXPECT_EQ(slot(voice).position, slot(voice).end);
    system->setVoicePosition(voice, 5000);  // ended and beyond: position at the end, still ended
    settle();
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);

    // Drops the mixer's record of frames so far, so the next check sees only the restart.
    harness.mixer->forget();
    system->setVoicePosition(voice, 400);  // inside: plays again from there
    settle();
    EXPECT_NE(voice->flags & VoicePlaying, 0u);
    EXPECT_EQ(system->playingVoices, 1);
    EXPECT_EQ(harness.mixer->framesMixed(voice), std::vector<uint32_t>{400});
}

// A voice started with the self-release flag is freed outright when moved past its end, instead of
// staying allocated like the one above.
TEST_F(Commands, PositionBeyondTheEndReleasesASelfReleasingVoice) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 1, 1);
    settle();
    system->setVoicePosition(voice, 2000);
    settle();
    EXPECT_EQ(slot(voice).voice, nullptr);
    EXPECT_EQ(slot(voice).state, 0);
    EXPECT_EQ(system->allocatedVoices, 0);
}

// After 500 of 1000 frames the voice still plays. Restarting it does not count it as playing
// twice, and the next frame mixes from frame 10.
TEST_F(Commands, AStartOfAVoiceThatStillHoldsItsSlotRestartsIt) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    harness.render(500);
    system->startVoice(voice, 10);
    EXPECT_EQ(system->playingVoices, 1);
    harness.mixer->forget();
    settle();
    EXPECT_EQ(harness.mixer->framesMixed(voice), std::vector<uint32_t>{10});
}

// The copy keeps the allocated flags, so unlike a free voice it enqueues a command. Executing that
// command finds no slot for an address outside the pool, so the slot's volume stays 255.
TEST_F(Commands, AStaleVoiceOfTheOldPoolFindsNoSlot) {
    Voice* voice = playSample(entry, system, 0, 255, 0, 0, 0, 0);
    settle();
    Voice stale = *voice;  // a copy outside the pool, as a dangling pointer would look
    system->setVoiceVolume(&stale, 7);
    settle();
    EXPECT_EQ(slot(voice).volume, 255);
    EXPECT_EQ(system->executedSequence, system->enqueuedSequence);  // executed, changed nothing
}

}  // namespace
