/*
 * Runs the Timer class against two tick sources: a fake timer service installed with
 * TimerUseService, and the platform's own service. The fake keeps every SetPeriodic and Kill call
 * in static members, and it hands a tick to the timer only when a test calls Fire, so the tick
 * runs on the test's own thread. Each TimerTest resets the fake and installs it in SetUp, then
 * removes it in TearDown. PlatformTimerTest uses real ticks that arrive on another thread, so its
 * checks wait with WaitFor and short sleeps instead of counting Fire calls.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/wait_for.h"

namespace {

// A timer service under the test's control: it records requests and the test fires the ticks.
struct FakeService {
    // The call and its period are recorded before the zero check, so a test can still see the
    // period that was refused. An id of 0 means refusal; accepted ids start at 1 because lastId is
    // incremented before it is returned.
    static uint32_t SetPeriodic(uint32_t periodMs, OsTimerTarget* target) {
        setCalls++;
        lastPeriod = periodMs;
        if (periodMs == 0) return 0;  // like the platform services
        FakeService::target = target;
        return ++lastId;
    }
    // Every id is recorded, even 0 or an old one. Only killing the newest id clears the target,
    // and after that Fire reaches nothing.
    static void Kill(uint32_t timerId) {
        kills.push_back(timerId);
        if (timerId == lastId) target = nullptr;
    }
    // The timer's Tick runs inside this call, on whichever thread calls Fire.
    static void Fire() {
        if (target != nullptr) target->procedure(target->user);
    }
    // lastId is kept, so timer ids keep growing from one test to the next.
    static void Reset() {
        setCalls = 0;
        lastPeriod = 0;
        target = nullptr;
        kills.clear();
    }
    static inline int setCalls = 0;
    static inline uint32_t lastPeriod = 0;
    static inline uint32_t lastId = 0;
    static inline OsTimerTarget* target = nullptr;
    static inline std::vector<uint32_t> kills;
};
const TimerService fakeService = {FakeService::SetPeriodic, FakeService::Kill};

// Records its ticks; Tick returns false on call number stopAt (1-based), 0 for never.
class RecordingTimer : public Timer {
public:
    // The size is compared after the push, so with stopAt 3 the third call sees 3 < 3 and returns
    // false.
    bool Tick(uint32_t count) override {
        seen.push_back(count);
        return stopAt == 0 || seen.size() < stopAt;
    }
    std::vector<uint32_t> seen;
    size_t stopAt = 0;
};

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        FakeService::Reset();
        TimerUseService(&fakeService);
    }
    void TearDown() override { TimerUseService(nullptr); }
};

TEST_F(TimerTest, PeriodIsTheRoundedReciprocalOfTheRate) {
    struct Case {
        float rate;
        uint32_t periodMs;
        bool started;
    };
    // The period is 1000 / rate rounded to the nearest millisecond: 44 gives 22.7, so 23; 3 gives
    // 333.3, so 333; 2500 gives 0.4, so 0, which the service refuses.
    const Case cases[] = {{50, 20, true},    {44, 23, true}, {1000, 1, true},
                          {2.5f, 400, true}, {3, 333, true}, {2500, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        RecordingTimer timer;
        timer.rate = c.rate;
        EXPECT_EQ(timer.Start(), c.started);
        EXPECT_EQ(FakeService::lastPeriod, c.periodMs);
        EXPECT_TRUE(timer.running.load());  // marked running whether or not the service agreed
        EXPECT_EQ(timer.timerId != 0, c.started);
        timer.Stop();
        EXPECT_FALSE(timer.running.load());
        // Stop kills the stored id even when it is 0, as in the 2500 case.
        EXPECT_EQ(FakeService::kills.back(), timer.timerId);
    }
}

TEST_F(TimerTest, RateNotAboveZeroIsRefusedWithoutARequest) {
    for (float rate : {0.0f, -5.0f}) {
        RecordingTimer timer;
        timer.rate = rate;
        EXPECT_FALSE(timer.Start());
        EXPECT_FALSE(timer.running.load());
    }
    // Neither 0 nor a negative rate ever reaches the service.
    EXPECT_EQ(FakeService::setCalls, 0);
}

TEST_F(TimerTest, TickReturningFalseOnItsThirdCallStopsTheTimer) {
    RecordingTimer timer;
    timer.rate = 100;
    timer.stopAt = 3;
    ASSERT_TRUE(timer.Start());
    for (int i = 0; i < 5; i++) FakeService::Fire();
    // Tick receives the count from before it is incremented, so it sees 0, 1 and 2. Fires four and
    // five find no target, because Stop's Kill cleared it.
    EXPECT_EQ(timer.seen, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(timer.tickCount, 3u);
    EXPECT_FALSE(timer.running.load());
    EXPECT_EQ(FakeService::kills.size(), 1u);
}

TEST_F(TimerTest, PausedTicksAreSwallowedAndNotCounted) {
    RecordingTimer timer;
    timer.rate = 100;
    ASSERT_TRUE(timer.Start());
    FakeService::Fire();
    timer.paused = true;
    for (int i = 0; i < 4; i++) FakeService::Fire();
    // Ticks that arrive while paused do not increment tickCount, so the next tick after resuming
    // is passed 1.
    EXPECT_EQ(timer.tickCount, 1u);
    timer.paused = false;
    FakeService::Fire();
    EXPECT_EQ(timer.seen, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(timer.running.load());
}

TEST_F(TimerTest, TickThatCannotTakeTheLockIsSkipped) {
    RecordingTimer timer;
    timer.rate = 100;
    ASSERT_TRUE(timer.Start());
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        timer.lock.Lock(true);
        held = true;
        while (!release) std::this_thread::yield();
        timer.lock.Unlock();
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    // This tick arrives while the other thread holds the lock. It is dropped, not queued, so the
    // later Fire is passed 0.
    FakeService::Fire();
    release = true;
    holder.join();
    EXPECT_TRUE(timer.seen.empty());
    EXPECT_EQ(timer.tickCount, 0u);
    FakeService::Fire();
    EXPECT_EQ(timer.seen, (std::vector<uint32_t>{0}));
}

TEST_F(TimerTest, StopClearsPausedAndStopIsHarmlessWhenStopped) {
    RecordingTimer timer;
    timer.rate = 10;
    ASSERT_TRUE(timer.Start());
    timer.paused = true;
    timer.Stop();
    EXPECT_FALSE(timer.paused.load());
    timer.Stop();
    EXPECT_EQ(FakeService::kills.size(), 1u);
}

TEST_F(TimerTest, RestartKeepsTickCountAndPausedAndSwitchesThePeriod) {
    RecordingTimer timer;
    // Restart on a stopped timer returns false and makes no service call.
    EXPECT_FALSE(timer.Restart(50));  // stopped: nothing happens
    EXPECT_FALSE(timer.running.load());
    EXPECT_EQ(FakeService::setCalls, 0);

    timer.rate = 50;
    ASSERT_TRUE(timer.Start());
    uint32_t firstId = timer.timerId;
    FakeService::Fire();
    FakeService::Fire();
    timer.paused = true;
    ASSERT_TRUE(timer.Restart(25));
    EXPECT_EQ(FakeService::kills, (std::vector<uint32_t>{firstId}));
    // The old id is killed before the new period of 1000 / 25 = 40 ms is requested.
    EXPECT_EQ(FakeService::lastPeriod, 40u);
    EXPECT_EQ(timer.rate, 25.0f);
    EXPECT_EQ(timer.tickCount, 2u);
    EXPECT_TRUE(timer.paused.load());
    EXPECT_TRUE(timer.running.load());
    timer.paused = false;
    FakeService::Fire();
    EXPECT_EQ(timer.seen, (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(TimerTest, StopWaitsForATickInProgress) {
    class SlowTimer : public Timer {
    public:
        bool Tick(uint32_t) override {
            entered = true;
            while (!release) std::this_thread::yield();
            return true;
        }
        std::atomic<bool> entered{false}, release{false};
    } timer;
    timer.rate = 100;
    ASSERT_TRUE(timer.Start());
    // Fire runs on its own thread because SlowTimer's Tick blocks until release is set. Stop runs
    // on a third thread so the test can see it block.
    std::thread ticker([] { FakeService::Fire(); });
    ASSERT_TRUE(WaitFor([&] { return timer.entered.load(); }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        timer.Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(30));  // room for a Stop that would not wait
    EXPECT_FALSE(stopped.load());
    timer.release = true;
    stopper.join();
    ticker.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(timer.running.load());
}

TEST_F(TimerTest, DestroyingARunningTimerStopsIt) {
    auto* timer = NewObject<RecordingTimer>();
    timer->rate = 20;
    ASSERT_TRUE(timer->Start());
    uint32_t id = timer->timerId;
    timer->destroy(DestroyAndFree);
    EXPECT_EQ(FakeService::kills, (std::vector<uint32_t>{id}));
    // Destroying the running timer killed its id, which left the fake without a target.
    EXPECT_EQ(FakeService::target, nullptr);
}

TEST_F(TimerTest, CallbackTimerForwardsToItsCallbackOrTicksForEver) {
    CallbackTimer timer;
    timer.rate = 10;
    ASSERT_TRUE(timer.Start());
    // With no callback set, every tick returns true, so 50 fires give tickCount 50 and the timer
    // keeps running.
    for (int i = 0; i < 50; i++) FakeService::Fire();
    EXPECT_EQ(timer.tickCount, 50u);
    EXPECT_TRUE(timer.running.load());

    struct Seen {
        void* timer = nullptr;
        uint32_t count = 0;
        int calls = 0;
    } seen;
    timer.user = &seen;
    timer.callback = [](void* t, void* user, uint32_t count) {
        auto* s = static_cast<Seen*>(user);
        s->timer = t;
        s->count = count;
        // The first call returns true, because 1 < 2. The second returns false and stops the
        // timer, and it was passed count 51.
        return ++s->calls < 2;
    };
    FakeService::Fire();
    FakeService::Fire();
    EXPECT_EQ(seen.timer, &timer);
    EXPECT_EQ(seen.count, 51u);
    EXPECT_FALSE(timer.running.load());
}

// The platform's own service: ticks arrive on another thread, and none after Stop returns.
class PlatformTimerTest : public testing::Test {};

TEST_F(PlatformTimerTest, RefusesAZeroPeriod) {
    RecordingTimer timer;
    // 2500 Hz rounds to a 0 ms period, which the platform service refuses as well. Calling Stop on
    // the unstarted timer still leaves running false.
    timer.rate = 2500;
    EXPECT_FALSE(timer.Start());
    EXPECT_EQ(timer.timerId, 0u);
    timer.Stop();
    EXPECT_FALSE(timer.running.load());
}

class CountingTimer : public Timer {
public:
    bool Tick(uint32_t count) override {
        last = count;
        calls++;
        // calls is incremented before the comparison, so stopAt 3 stops the timer on the third
        // call.
        return stopAt == 0 || calls.load() < stopAt;
    }
    std::atomic<uint32_t> last{0};
    std::atomic<int> calls{0};
    int stopAt = 0;
};

TEST_F(PlatformTimerTest, TickStoppingItsOwnTimerEndsTheTicks) {
    CountingTimer timer;
    timer.rate = 1000;
    timer.stopAt = 3;
    ASSERT_TRUE(timer.Start());
    ASSERT_TRUE(WaitFor([&] { return !timer.running.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a tick after the stop would show
    EXPECT_EQ(timer.calls.load(), 3);
    EXPECT_EQ(timer.tickCount, 3u);
}

TEST_F(PlatformTimerTest, NoTickAfterStopReturnsAndRestartContinuesTheCount) {
    CountingTimer timer;
    timer.rate = 500;
    ASSERT_TRUE(timer.Start());
    ASSERT_TRUE(WaitFor([&] { return timer.calls.load() >= 2; }));
    // A rate of 1000 gives a 1 ms period. Ticks counted before the restart stay in tickCount.
    ASSERT_TRUE(timer.Restart(1000));
    int before = timer.calls.load();
    ASSERT_TRUE(WaitFor([&] { return timer.calls.load() > before + 1; }));
    timer.Stop();
    int calls = timer.calls.load();
    EXPECT_EQ(timer.tickCount,
              static_cast<uint32_t>(calls));  // every tick counted once, none lost to the restart
    // Tick is passed the count from before its own increment, so the last count seen is tickCount
    // - 1.
    EXPECT_EQ(timer.last.load(), timer.tickCount - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(timer.calls.load(), calls);
}

}  // namespace
