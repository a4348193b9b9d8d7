/*
 * Exercises the software sound system's render loop through an AudioHarness whose RecordingMixer
 * logs every pass, conversion and mix call. Each test compares the exact frames a voice read
 * against a list built by hand. The fixture's play helper starts a voice through playSample on the
 * harness's system. slot maps a voice to its VoiceSlot by its offset in the pool. Run and Extend
 * build the expected frame lists. Tests call render in chunks, change voice state between calls,
 * and then check the positions, steps and flags the last render left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/play_sample.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "tests/support/audio_harness.h"

namespace {

class RenderLoop : public ::testing::Test {
protected:
    // At 44100 Hz, the harness rate, a voice steps one sample frame per output frame
    // (FramePositionOne). The other two playSample arguments stay at zero.
    Voice* play(SampleEntry* entry, uint32_t hz = 44100, uint8_t volume = 255, uint32_t frame = 0,
                uint8_t autoRelease = 0) {
        return playSample(entry, system, hz, volume, 0, frame, 0, autoRelease);
    }
    // Slots sit in an array parallel to the voice pool, so the voice's offset from system->voices
    // indexes its slot. The voice must belong to the system's current pool.
    VoiceSlot& slot(const Voice* voice) { return system->slots[voice - system->voices]; }

    // frames from first to last, counting up or down.
    static std::vector<uint32_t> Run(uint32_t first, uint32_t last) {
        std::vector<uint32_t> frames;
        if (first <= last)
            for (uint32_t f = first; f <= last; ++f) frames.push_back(f);
        else
            for (uint32_t f = first + 1; f-- > last;) frames.push_back(f);
        return frames;
    }
    static void Extend(std::vector<uint32_t>& frames, const std::vector<uint32_t>& more) {
        frames.insert(frames.end(), more.begin(), more.end());
    }

    // harness is declared before system and mixer, so it is constructed first and their
    // initializers read a built harness.
    AudioHarness harness;
    SoftwareSoundSystem* system = harness.system;
    RecordingMixer* mixer = harness.mixer;
};

TEST_F(RenderLoop, NothingIsWrittenForZeroFramesOrWithoutTheLock) {
    std::vector<int16_t> left(64, 0x5555), right(64, 0x5555);
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left.data()),
                           reinterpret_cast<uint8_t*>(right.data())};
    // A zero-frame request made while holding the lock must open no pass.
    system->lock.Lock(true);
    system->render(outputs, 0);
    system->lock.Unlock();
    system->render(outputs, 64);  // this thread does not hold the lock
    EXPECT_TRUE(mixer->passes.empty());
    EXPECT_EQ(left, std::vector<int16_t>(64, 0x5555));
    // The output pointer array is left as it was, since no pass advanced it.
    EXPECT_EQ(outputs[0], reinterpret_cast<uint8_t*>(left.data()));
}

TEST_F(RenderLoop, NothingIsWrittenBeforeTheVoicePoolExists) {
    AudioHarness::Options options;
    // With zero voices there is no pool, so render opens no pass at all.
    options.voices = 0;
    AudioHarness empty(options);
    empty.render(16);
    EXPECT_TRUE(empty.mixer->passes.empty());
}

TEST_F(RenderLoop, PassesAreSplitAt2048FramesAndFillTheRegionsInOrder) {
    // 16384 reserved bytes hold 4096 floats, which is 2048 stereo frames, so 5000 frames split
    // into 2048 + 2048 + 904.
    harness.render(5000);
    EXPECT_EQ(mixer->passFrames(), (std::vector<uint32_t>{2048, 2048, 904}));
    ASSERT_EQ(mixer->conversions.size(), 3u);
    for (const RecordingMixer::Conversion& c : mixer->conversions) {
        EXPECT_EQ(c.count, 2u);
        EXPECT_EQ(c.voices, 8);  // the size of the pool, not the sounding voices
        EXPECT_EQ(c.bits, 16);
        EXPECT_EQ(c.unsignedOutput, OutputSigned);
    }
    // The last conversion covers 904 frames times 2 channels, which is 1808 samples.
    EXPECT_EQ(mixer->conversions[2].samples, 904u * 2);
    // The recording conversion writes each frame's index: the pointers advanced frame by frame.
    for (uint32_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(static_cast<uint16_t>(harness.left[i]), i);
        ASSERT_EQ(static_cast<uint16_t>(harness.right[i]), i);
    }
}

TEST_F(RenderLoop, ASmallerBufferGivesSmallerPasses) {
    ASSERT_TRUE(mixer->reserve(400));  // 100 floats: 50 stereo frames
    harness.render(120);
    // At 50 frames per pass, 120 frames give 50, 50, 20.
    EXPECT_EQ(mixer->passFrames(), (std::vector<uint32_t>{50, 50, 20}));
}

TEST_F(RenderLoop, ANonLoopingSampleEndsOnePieceAfterItsLastFrame) {
    Voice* voice = play(harness.addConstantSample(1000));
    harness.render(1000);
    // At one frame per output frame, 1000 output frames read frames 0 to 999 exactly.
    EXPECT_EQ(mixer->framesMixed(voice), Run(0, 999));
    // After reading the last frame the position sits at the end, but the voice is still playing;
    // the end is only noticed on the next piece, hence the extra render of 10.
    EXPECT_NE(voice->flags & VoicePlaying, 0u);
    EXPECT_EQ(slot(voice).position, slot(voice).end);
    harness.render(10);
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
    EXPECT_EQ(system->playingVoices, 0);
    EXPECT_EQ(slot(voice).voice, voice);  // ended, still allocated, keeps its slot
    // The piece that ends the voice mixes nothing more, and later renders skip it.
    EXPECT_EQ(mixer->framesMixedCount(voice), 1000u);
    harness.render(10);
    EXPECT_EQ(mixer->framesMixedCount(voice), 1000u);
}

TEST_F(RenderLoop, TheEndIsReachedWithinTheSameRequestWhenItIsLongEnough) {
    // 88200 Hz doubles the step, so the voice reads frames 0, 2, ..., 98 (50 frames). The position
    // then reaches 100 and the voice ends inside the same 200-frame request.
    Voice* voice = play(harness.addConstantSample(100), 88200);  // step 8192: 50 frames
    harness.render(200);
    EXPECT_EQ(mixer->framesMixed(voice).size(), 50u);
    EXPECT_EQ(mixer->framesMixed(voice).back(), 98u);
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
}

TEST_F(RenderLoop, AForwardLoopWrapsToItsStart) {
    Voice* voice = play(harness.addConstantSample(300, 1, 100, 200));
    harness.render(350);
    // 350 frames: 200 up to the loop end, 100 more from loop start 100 to 199, then 50 from 100 to
    // 149.
    std::vector<uint32_t> expected = Run(0, 199);
    Extend(expected, Run(100, 199));
    Extend(expected, Run(100, 149));
    EXPECT_EQ(mixer->framesMixed(voice), expected);
}

TEST_F(RenderLoop, TheOvershootPastAForwardLoopCarriesIntoTheWrap) {
    // Step 1.5 frames: 0, 1.5, ... the piece ends at 10.5 >= 10, which wraps to 4.5.
    Voice* voice = play(harness.addConstantSample(20, 1, 4, 10), 66150);
    harness.render(8);
    // Positions 0, 1.5, 3, 4.5, 6, 7.5, 9 are read truncated. 10.5 then wraps back by the loop
    // length 6 to 4.5 and is read as 4, which leaves the next position at 6.0.
    EXPECT_EQ(mixer->framesMixed(voice), (std::vector<uint32_t>{0, 1, 3, 4, 6, 7, 9, 4}));
    EXPECT_EQ(slot(voice).position, 6 * FramePositionOne);
}

TEST_F(RenderLoop, APingPongLoopTurnsAtBothEnds) {
    Voice* voice = play(harness.addConstantSample(300, 1, 100, 200, true));
    // The expected list reads each turning frame twice (199 and 101) and never returns to loop
    // start 100. Total: 200 + 3 x 99 + 20 = 517.
    harness.render(200 + 99 + 99 + 99 + 20);
    std::vector<uint32_t> expected = Run(0, 199);
    Extend(expected, Run(199, 101));
    Extend(expected, Run(101, 199));
    Extend(expected, Run(199, 101));
    Extend(expected, Run(101, 120));
    EXPECT_EQ(mixer->framesMixed(voice), expected);
    // After 517 frames the voice is on a forward leg again.
    EXPECT_GT(slot(voice).step, 0);
}

TEST_F(RenderLoop, APingPongVoiceSetBelowItsLoopWhileMovingBackTurnsAtOnce) {
    Voice* voice = play(harness.addConstantSample(300, 1, 100, 200, true));
    harness.render(250);  // now moving backward
    ASSERT_LT(slot(voice).step, 0);
    mixer->forget();
    // Position 0 lies below loop start 100 while the step is negative. The frames read are 1, 2,
    // 3, so the voice turns before its first read and moves off 0.
    system->setVoicePosition(voice, 0);
    harness.render(3);
    EXPECT_EQ(mixer->framesMixed(voice), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_GT(slot(voice).step, 0);
}

// Vibrato, portamento and arpeggio resend the frequency every tick: a ping-pong voice running
// backward keeps running backward at the new speed.
TEST_F(RenderLoop, AFrequencyChangeKeepsAPingPongVoiceDirection) {
    Voice* voice = play(harness.addConstantSample(300, 1, 100, 200, true));
    harness.render(250);  // at frame 149, moving backward
    ASSERT_LT(slot(voice).step, 0);
    mixer->forget();
    system->setVoiceFrequency(voice, 88200);
    harness.render(3);
    // The new rate gives a step of two frames with the sign of the current direction: 149, 147,
    // 145.
    EXPECT_EQ(mixer->framesMixed(voice), (std::vector<uint32_t>{149, 147, 145}));
    EXPECT_EQ(slot(voice).step, -2 * static_cast<int32_t>(FramePositionOne));
    // Going back to 44100 keeps the backward sign at one frame per output frame.
    system->setVoiceFrequency(voice, 44100);
    harness.render(2);
    EXPECT_EQ(slot(voice).step, -static_cast<int32_t>(FramePositionOne));
}

TEST_F(RenderLoop, APingPongLoopShorterThanTheStepStillAdvances) {
    // A one-frame loop at one frame per output frame: each turn would meet the other bound.
    Voice* voice = play(harness.addConstantSample(300, 1, 100, 101, true));
    harness.render(300);
    std::vector<uint32_t> frames = mixer->framesMixed(voice);
    ASSERT_EQ(frames.size(), 300u);
    // Every output frame still reads one frame, and from frame 100 on it is the loop's single
    // frame.
    for (size_t i = 100; i < frames.size(); ++i) ASSERT_EQ(frames[i], 100u) << i;
    EXPECT_GE(slot(voice).position, 100 * FramePositionOne);
    EXPECT_LT(slot(voice).position, 101 * FramePositionOne);
}

TEST_F(RenderLoop, AFastVoiceInAShortPingPongLoopStaysInsideTheSample) {
    Voice* voice = play(harness.addConstantSample(12, 1, 0, 3, true), 524288);  // step 11.9 frames
    harness.render(100);
    std::vector<uint32_t> frames = mixer->framesMixed(voice);
    EXPECT_EQ(frames.size(), 100u);
    // One step spans almost four loop lengths, yet every read stays inside the three-frame loop.
    for (uint32_t frame : frames) ASSERT_LT(frame, 3u);
}

TEST_F(RenderLoop, ALoopOfLengthZeroPlaysAsNoLoop) {
    Voice* voice = play(harness.addConstantSample(50, 1, 20, 20));
    // The loop flag is set, but equal start and end play straight through to frame 49 and end.
    ASSERT_NE(voice->sample->sample.flags & SampleLoop, 0u);
    harness.render(100);
    EXPECT_EQ(mixer->framesMixed(voice), Run(0, 49));
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
}

TEST_F(RenderLoop, ASilentVoiceAdvancesLikeAnAudibleOne) {
    SampleEntry* pingPong = harness.addConstantSample(300, 1, 100, 200, true);
    SampleEntry* once = harness.addConstantSample(700);
    Voice* audible = play(pingPong, 30000);
    // Volume 0 makes this voice silent; it shares the sample and rate of its audible twin, and so
    // does silentOnce below.
    Voice* silent = play(pingPong, 30000, 0);
    Voice* audibleOnce = play(once, 50000);
    Voice* silentOnce = play(once, 50000, 0);
    for (int i = 0; i < 40; ++i) {
        harness.render(97);
        ASSERT_EQ(slot(silent).position, slot(audible).position) << i;
        ASSERT_EQ(slot(silent).step, slot(audible).step) << i;
        ASSERT_EQ(silentOnce->flags, audibleOnce->flags) << i;
        ASSERT_EQ(slot(silentOnce).position, slot(audibleOnce).position) << i;
    }
    // 40 x 97 = 3880 output frames at about 1.13 frames each carry the one-shot voices past their
    // 700 frames.
    EXPECT_EQ(audibleOnce->flags & VoicePlaying, 0u);
    EXPECT_GT(mixer->framesMixedCount(audible), 0u);
    // Silent voices advance, turn and end with their twins but are never handed to the mixer.
    EXPECT_EQ(mixer->framesMixedCount(silent), 0u);
    EXPECT_EQ(mixer->framesMixedCount(silentOnce), 0u);
}

TEST_F(RenderLoop, AMixingCallMarksThePassAsWritten) {
    play(harness.addConstantSample(100));
    // One output frame of an audible voice gives exactly one mix call.
    harness.render(1);
    EXPECT_EQ(mixer->mixes.size(), 1u);
    // The recording mixer keeps the flag of the last pass until the next one opens.
    EXPECT_EQ(mixer->written, 1);
    Voice* quiet = play(harness.addConstantSample(100), 44100, 0);
    system->stopVoice(&system->voices[0]);
    harness.render(1);
    EXPECT_EQ(mixer->framesMixedCount(quiet), 0u);
    // With only a zero-volume voice left sounding, no mix call happens and the pass records that
    // it was not written.
    EXPECT_EQ(mixer->written, 0);
}

TEST_F(RenderLoop, PausedAndHeldVoicesAreNotRenderedAndKeepTheirPosition) {
    Voice* voice = play(harness.addConstantSample(1000));
    harness.render(10);
    // Pause and hold each freeze the position at frame 10. Resuming from pause still leaves the
    // voice held.
    system->pauseVoice(voice);
    harness.render(10);
    EXPECT_EQ(PositionToFrame(slot(voice).position), 10u);
    system->resumeVoice(voice);
    system->holdVoice(voice);
    harness.render(10);
    EXPECT_EQ(PositionToFrame(slot(voice).position), 10u);
    system->unholdVoice(voice);
    harness.render(10);
    // The mixed frames continue from 10 with no gap, so the two audible renders read 0 to 19.
    EXPECT_EQ(mixer->framesMixed(voice), Run(0, 19));
}

TEST_F(RenderLoop, MixingStartsAtTheFrameOfTheStartCommand) {
    SampleEntry* entry = harness.addConstantSample(1000);
    harness.clock.advance(2268);  // 100 frames: 2268 x 44100 / 10^6 = 100.02
    Voice* voice = play(entry);
    harness.render(150);
    // The render splits at the command's frame: a 100-frame pass with nothing mixed, then a
    // 50-frame pass in which the voice mixes from offset 0.
    EXPECT_EQ(mixer->passFrames(), (std::vector<uint32_t>{100, 50}));
    ASSERT_EQ(mixer->mixes.size(), 1u);
    EXPECT_EQ(mixer->mixes[0].pass, 1u);
    EXPECT_EQ(mixer->mixes[0].passOffset, 0u);
    EXPECT_EQ(mixer->mixes[0].frames, 50u);
    EXPECT_EQ(mixer->mixes[0].voice, voice);
    EXPECT_EQ(mixer->mixes[0].leftGain, 254);
}

TEST_F(RenderLoop, AVoiceWithoutAStepStandsStill) {
    Voice* voice = play(harness.addConstantSample(100));
    harness.render(1);
    // The step is cleared directly in the slot. The voice stays playing, but it neither moves nor
    // gets mixed again.
    slot(voice).step = 0;
    harness.render(10);
    EXPECT_EQ(mixer->framesMixedCount(voice), 1u);
    EXPECT_EQ(PositionToFrame(slot(voice).position), 1u);
    EXPECT_NE(voice->flags & VoicePlaying, 0u);
}

TEST_F(RenderLoop, TheLargestSampleEndsInsteadOfWrappingPastTheTopOfThePosition) {
    std::vector<int8_t> data(FramePositionMaxFrames, 1);
    // The voice starts 30 frames below FramePositionMaxFrames with a step near 12 frames, so
    // within a few output frames the position passes the largest frame the position can hold.
    Voice* voice = play(harness.addSample(data), 524288, 255, FramePositionMaxFrames - 30);
    harness.render(10);
    EXPECT_EQ(voice->flags & VoicePlaying, 0u);
    std::vector<uint32_t> frames = mixer->framesMixed(voice);
    ASSERT_FALSE(frames.empty());
    // The voice ends and never reads a frame below its start, which is where a wrapped position
    // would land.
    for (uint32_t frame : frames) EXPECT_GE(frame, FramePositionMaxFrames - 30);
}

}  // namespace
