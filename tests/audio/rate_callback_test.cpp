/*
 * Drives SoftwareSoundSystem's rate callbacks through an AudioHarness and records the output frame
 * at which each one fires. A callback's period is the output rate divided by its rate in whole
 * hertz. It fires at the frame it starts, then whenever its countdown runs out, and a false return
 * removes it. Further tests fix how callbacks interleave with the timed command queue: a callback
 * starts only once the commands queued before it are executed, commands of the same frame run
 * first, and commands issued from inside a callback take effect at once. Pausing, resuming, rate
 * changes, reopening and edits made while firing are covered too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/play_sample.h"
#include "tests/support/audio_harness.h"

namespace {

// A rate callback whose function is a closure; its address is the key.
struct Callback {
    // An empty body keeps the callback firing.
    std::function<bool(uint32_t tickIndex)> body;
    // Tick index of every firing, in order, counted from 0.
    std::vector<uint32_t> ticks;

    // The fixture passes the same Callback as both key and user, which the first check confirms.
    static bool Run(void* key, void* user, uint32_t tickIndex) {
        auto* self = static_cast<Callback*>(user);
        EXPECT_EQ(key, self);
        self->ticks.push_back(tickIndex);
        // A false return asks the system to remove the record.
        return self->body ? self->body(tickIndex) : true;
    }
};

class RateCallbacks : public ::testing::Test {
protected:
    bool add(Callback& callback, float hz) {
        // Key and user are both the Callback, so a test can remove, pause or re-rate it by its
        // address.
        return system->addRateCallback(&callback, hz, &callback, &Callback::Run);
    }
    // Output frames rendered so far, as seen from inside a callback.
    uint32_t now() const { return harness.mixer->framesConverted(); }

    AudioHarness harness;
    // Members are initialized in declaration order, so harness already exists when its system
    // pointer is read here.
    SoftwareSoundSystem* system = harness.system;
};

TEST_F(RateCallbacks, PeriodsDropTheFractionOfTheRate) {
    struct Case {
        float hz;
        uint32_t period;
    };
    // The rate is cut to whole hertz before dividing the 44100 output rate. 44.4 becomes 44, and
    // 44100 / 44 = 1002 with the remainder dropped, while 50 gives exactly 882.
    const Case cases[] = {{44.0f, 1002},          {44.4f, 1002}, {50.0f, 882},
                          {110 * 2 / 5.0f, 1002}, {1.0f, 44100}, {44100.0f, 1}};
    for (const Case& c : cases) {
        Callback callback;
        ASSERT_TRUE(add(callback, c.hz)) << c.hz;
        // Every case adds another record to the same system, so the newest is the last one in the
        // array.
        EXPECT_EQ(system->rateCallbacks[system->rateCallbacks.count - 1].period, c.period) << c.hz;
    }
}

TEST_F(RateCallbacks, RatesBelowOneHertzOrAboveTheOutputRateAreRefused) {
    Callback callback;
    // Rates below 1 Hz or above the 44100 output rate are refused, and nothing is added.
    for (float hz : {0.0f, -5.0f, 0.99f, 44101.0f, 1e12f}) {
        EXPECT_FALSE(add(callback, hz)) << hz;
    }
    EXPECT_EQ(system->rateCallbacks.count, 0u);
    ASSERT_TRUE(add(callback, 50.0f));
    // 44100.5 is refused although its whole part equals the output rate, so the limit is checked
    // before the fraction is dropped.
    for (float hz : {0.0f, 0.5f, 44100.5f, 100000.0f})
        EXPECT_FALSE(system->setRateCallbackRate(&callback, hz)) << hz;
    // A refused rate leaves the old period in place.
    EXPECT_EQ(system->rateCallbacks[0].period, 882u);
    int unknown = 0;
    EXPECT_FALSE(system->setRateCallbackRate(&unknown, 50.0f));
}

TEST_F(RateCallbacks, FireEveryPeriodFromTheFirstFrame) {
    Callback callback;
    std::vector<uint32_t> frames;
    callback.body = [&](uint32_t) {
        frames.push_back(now());
        return true;
    };
    ASSERT_TRUE(add(callback, 50.0f));
    // 2647 frames cover frames 0 to 2646, so the fourth firing lands on the last frame rendered.
    harness.render(882 * 3 + 1);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 882, 1764, 2646}));
    EXPECT_EQ(callback.ticks, (std::vector<uint32_t>{0, 1, 2, 3}));
    // Split requests behave as one.
    harness.render(881);
    harness.render(1);
    EXPECT_EQ(frames.back(), 3528u);
}

TEST_F(RateCallbacks, ANewRateLetsTheCountdownUnderWayRunOn) {
    Callback callback;
    std::vector<uint32_t> frames;
    callback.body = [&](uint32_t) {
        frames.push_back(now());
        return true;
    };
    ASSERT_TRUE(add(callback, 50.0f));
    harness.render(100);
    // After 100 frames, 782 remain of the old countdown. The new period of 44100 / 441 = 100
    // applies only after that firing, hence 882, 982 and 1082.
    ASSERT_TRUE(system->setRateCallbackRate(&callback, 441.0f));
    EXPECT_EQ(system->rateCallbacks[0].period, 100u);
    harness.render(1000);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 882, 982, 1082}));
}

TEST_F(RateCallbacks, ANewRateSetFromInsideTheCallbackGivesTheNextPeriod) {
    Callback callback;
    std::vector<uint32_t> frames;
    // A rate changed at the firing itself sets the countdown to the next firing, so 100 frames
    // pass rather than 882.
    callback.body = [&](uint32_t tick) {
        frames.push_back(now());
        if (tick == 0)
            system->setRateCallbackRate(&callback, 441.0f);  // as the player does on a tempo change
        return true;
    };
    ASSERT_TRUE(add(callback, 50.0f));
    harness.render(201);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 100, 200}));
}

TEST_F(RateCallbacks, OpenRecomputesThePeriods) {
    Callback callback, fast;
    ASSERT_TRUE(add(callback, 50.0f));
    ASSERT_TRUE(add(fast, 30000.0f));
    // Reopening at 22050 gives 22050 / 50 = 441. A rate above the new output rate is kept and set
    // to a one-frame period rather than refused.
    ASSERT_TRUE(system->open(16, 22050, 2, OutputSigned));
    EXPECT_EQ(system->rateCallbacks[0].period, 441u);
    EXPECT_EQ(system->rateCallbacks[1].period, 1u);  // faster than the output: every frame
}

TEST_F(RateCallbacks, TheSegmentExampleCutsAtTheCommandAndTheCallback) {
    Callback callback;
    std::vector<uint32_t> frames;
    callback.body = [&](uint32_t) {
        frames.push_back(now());
        return true;
    };
    ASSERT_TRUE(add(callback, 44.0f));
    harness.render(1);  // starts the callback: it fires at frame 0 of this request
    // Clears what the harness mixer recorded, so passFrames lists only the next request's passes;
    // the frame count seen through now() keeps running.
    harness.mixer->forget();
    frames.clear();
    system->rateCallbacks[0].countdown = 0;  // due now again
    harness.clock.advance(11338);            // 500 frames later: 11338 x 44100 / 10^6 = 500.006
    system->setMasterVolume(100);
    ASSERT_EQ(system->commandQueue[0].delay, 500u);

    // The request is cut into passes wherever something happens. The callback fires at frame 0,
    // the volume command at 500 ends the first pass, and the next firing at 1002 ends the second
    // after 502 frames, leaving 998.
    harness.render(2000);
    EXPECT_EQ(harness.mixer->passFrames(), (std::vector<uint32_t>{500, 502, 998}));
    // now() keeps counting across forget, hence 1 and 1003 for request frames 0 and 1002.
    EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1003}));  // frame 0 and 1002 of the request
    EXPECT_EQ(system->renderMasterVolume, 100);
}

TEST_F(RateCallbacks, CommandsOfTheSameFrameExecuteBeforeTheCallbacksFire) {
    Callback callback;
    uint8_t seen = 0;
    callback.body = [&](uint32_t) {
        seen = system->renderMasterVolume;
        return true;
    };
    system->setMasterVolume(77);
    ASSERT_TRUE(add(callback, 50.0f));
    harness.render(1);
    // With no clock advance the command's delay is 0, so it runs at frame 0 before the callback
    // that fires there.
    EXPECT_EQ(seen, 77);
}

TEST_F(RateCallbacks, ACallbackStartsOnceTheCommandsQueuedBeforeItAreExecuted) {
    // 1000 microseconds is 44.1 frames at 44100 Hz, which gives a delay of 44 per command and
    // execution at frames 44, 88 and 132.
    harness.clock.advance(1000);
    system->setMasterVolume(1);  // delay 44
    harness.clock.advance(1000);
    system->setMasterVolume(2);  // 44 more
    harness.clock.advance(1000);
    system->setMasterVolume(3);  // 44 more: executed at frame 132
    Callback callback;
    std::vector<uint32_t> frames;
    callback.body = [&](uint32_t) {
        frames.push_back(now());
        EXPECT_EQ(system->renderMasterVolume, 3);
        return true;
    };
    ASSERT_TRUE(add(callback, 50.0f));
    // The record keeps the sequence number of the last command queued before it, and waits until
    // that command is executed.
    EXPECT_EQ(system->rateCallbacks[0].startSequence, 3u);
    harness.render(1100);
    // The first firing comes at 132 and the next one period of 882 later, at 1014.
    EXPECT_EQ(frames, (std::vector<uint32_t>{132, 1014}));
}

TEST_F(RateCallbacks, CommandsFromACallbackExecuteAtOnce) {
    Callback callback;
    callback.body = [&](uint32_t tick) {
        if (tick == 0) {
            uint32_t queued = system->commandQueue.count;
            system->setMasterPan(20);
            EXPECT_EQ(system->commandQueue.count, queued);
            EXPECT_EQ(system->renderMasterPan, 20);
            EXPECT_EQ(system->executedSequence, system->enqueuedSequence);
        }
        return true;
    };
    ASSERT_TRUE(add(callback, 50.0f));
    harness.clock.advance(1000);
    system->setMasterVolume(9);  // issued after the callback, still waiting: delay 44
    uint32_t stamp = system->lastStamp;
    // Ten frames reach the callback at frame 0 but not the volume command due at frame 44.
    harness.render(10);
    EXPECT_EQ(callback.ticks.size(), 1u);
    EXPECT_EQ(system->lastStamp, stamp);         // no time stamp taken
    EXPECT_EQ(system->renderMasterVolume, 255);  // the older command still waits
    EXPECT_EQ(system->commandQueue.count, 1u);
}

TEST_F(RateCallbacks, ACallbackReturningFalseIsRemovedWithoutSkippingTheNext) {
    Callback once, next;
    once.body = [](uint32_t) { return false; };
    ASSERT_TRUE(add(once, 50.0f));
    ASSERT_TRUE(add(next, 50.0f));
    harness.render(1);
    EXPECT_EQ(once.ticks.size(), 1u);
    EXPECT_EQ(next.ticks.size(), 1u);
    ASSERT_EQ(system->rateCallbacks.count, 1u);
    EXPECT_EQ(system->rateCallbacks[0].key, &next);
    // Frames 1 to 2000 contain 882 and 1764, which adds two firings of next to the one at frame 0.
    harness.render(2000);
    EXPECT_EQ(once.ticks.size(), 1u);
    EXPECT_EQ(next.ticks.size(), 3u);
}

TEST_F(RateCallbacks, PausedCallbacksNeitherFireNorCountDown) {
    Callback callback;
    ASSERT_TRUE(add(callback, 50.0f));
    harness.render(100);  // fired at 0; 782 frames to go
    system->pauseRateCallback(&callback);
    harness.render(5000);
    EXPECT_EQ(callback.ticks.size(), 1u);
    system->resumeRateCallback(&callback);
    harness.render(782);  // the countdown runs out at the last of these frames
    EXPECT_EQ(callback.ticks.size(), 1u);
    // The firing comes 882 unpaused frames after the first one, as it would have without the
    // pause.
    harness.render(1);
    EXPECT_EQ(callback.ticks.size(), 2u);
    int unknown = 0;
    system->pauseRateCallback(&unknown);  // ignored
    system->removeRateCallback(&unknown);
    // Neither call affects the one real record.
    EXPECT_EQ(system->rateCallbacks.count, 1u);
}

TEST_F(RateCallbacks, APausedWaitingCallbackStillStarts) {
    Callback callback;
    ASSERT_TRUE(add(callback, 50.0f));
    system->pauseRateCallback(&callback);
    harness.render(10);
    // A pause does not hold back the start: the record leaves its waiting state, yet fires nothing
    // while paused.
    EXPECT_EQ(system->rateCallbacks[0].state, RateCallbackRunning);
    EXPECT_TRUE(callback.ticks.empty());
    system->resumeRateCallback(&callback);
    harness.render(1);
    EXPECT_EQ(callback.ticks.size(), 1u);  // its countdown was still 0
}

// A paused callback ahead in the array, resumed by one behind it in the same firing pass, was
// skipped when the pass looked for the next due frame; it must still fire when its countdown runs
// out (or at once when none was left) instead of counting down past zero.
TEST_F(RateCallbacks, ACallbackResumedLaterInTheSamePassFiresWhenItsCountdownRunsOut) {
    struct Case {
        uint32_t renderedBeforePause;   // 0: paused before its first firing, countdown still 0
        std::vector<uint32_t> firings;  // frames of its firings; resumed at frame 100
    };
    // Paused after its first firing, the callback keeps the 782 frames left at frame 100 and fires
    // at 882. Paused before any firing, its countdown is still 0, so it fires at frame 100, when
    // the 1 Hz resumer fires at its own first frame and resumes it.
    const Case cases[] = {{100, {0, 882, 1764}}, {0, {100, 982, 1864}}};
    for (const Case& c : cases) {
        // Frames are measured from here, because the second case runs on the same system after the
        // first.
        const uint32_t start = now();
        Callback resumed, resumer;
        std::vector<uint32_t> frames;
        resumed.body = [&](uint32_t) {
            frames.push_back(now() - start);
            return true;
        };
        ASSERT_TRUE(add(resumed, 50.0f));
        if (c.renderedBeforePause > 0) harness.render(c.renderedBeforePause);
        system->pauseRateCallback(&resumed);
        harness.render(100 - c.renderedBeforePause);
        resumer.body = [&](uint32_t) {
            system->resumeRateCallback(&resumed);
            return true;
        };
        ASSERT_TRUE(add(resumer, 1.0f));
        harness.render(2000);
        EXPECT_EQ(frames, c.firings) << c.renderedBeforePause;
        // Both records are removed, so the next case starts with none.
        system->removeRateCallback(&resumed);
        system->removeRateCallback(&resumer);
    }
}

TEST_F(RateCallbacks, TheSameKeyMayBeAddedTwiceAndTheFirstRecordAnswers) {
    Callback callback;
    ASSERT_TRUE(add(callback, 50.0f));
    ASSERT_TRUE(add(callback, 100.0f));
    EXPECT_EQ(system->rateCallbacks.count, 2u);
    // Removing by key takes out only the first matching record, the 50 Hz one, leaving the 100 Hz
    // period of 44100 / 100 = 441.
    system->removeRateCallback(&callback);
    ASSERT_EQ(system->rateCallbacks.count, 1u);
    EXPECT_EQ(system->rateCallbacks[0].period, 441u);
}

TEST_F(RateCallbacks, CallbacksMayRemoveAndAddCallbacksWhileFiring) {
    Callback first, second, third, added;
    // At frame 0, first removes itself and second before second has fired, then adds 40 records.
    // Second therefore never fires, and each added record fires once in the same pass.
    first.body = [&](uint32_t tick) {
        if (tick == 0) {
            system->removeRateCallback(&first);  // itself
            system->removeRateCallback(&second);
            for (int i = 0; i < 40; ++i)  // enough to move the array
                system->addRateCallback(&added, 1.0f, &added, &Callback::Run);
        }
        return true;
    };
    third.body = [&](uint32_t tick) {
        if (tick == 1) system->removeRateCallback(&third);
        return true;
    };
    ASSERT_TRUE(add(first, 50.0f));
    ASSERT_TRUE(add(second, 50.0f));
    ASSERT_TRUE(add(third, 50.0f));
    harness.render(1000);
    EXPECT_EQ(first.ticks.size(), 1u);
    EXPECT_TRUE(second.ticks.empty());
    // Within the 1000 frames, third fires at 0 and 882 and removes itself at the second firing.
    EXPECT_EQ(third.ticks, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(added.ticks.size(), 40u);  // each one added fires in the same pass
    // Only the 40 added 1 Hz records remain.
    EXPECT_EQ(system->rateCallbacks.count, 40u);
}

}  // namespace
