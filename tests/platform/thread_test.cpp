#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

#include "platform/clock.h"
#include "platform/os_sleep.h"
#include "platform/thread_end_wait.h"
#include "tests/support/wait_for.h"

namespace {

class SevenThread : public Thread {
public:
    uint32_t Run(uint32_t param) override {
        seenParameter = param;
        runs++;
        return 7;
    }
    std::atomic<uint32_t> seenParameter{99};
    std::atomic<int> runs{0};
};

TEST(Thread, RunResultIsKeptAndRunningClearsWhenRunReturns) {
    auto* thread = NewObject<SevenThread>();
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->running.load());
    EXPECT_EQ(thread->handle, nullptr);
    for (int round = 1; round <= 2; round++) {
        thread->parameter = 5;
        ASSERT_TRUE(thread->Start());
        EXPECT_NE(thread->handle, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !thread->running.load(); }));
        EXPECT_EQ(thread->result, 7u);
        EXPECT_EQ(thread->seenParameter.load(), 0u);  // Start passes 0
        EXPECT_EQ(thread->runs.load(), round);
    }
    thread->destroy(DestroyAndFree);
}

// Each start beats its own counter until it is ended from outside.
std::atomic<int> beats[3];

class BeatingThread : public Thread {
public:
    uint32_t Run(uint32_t) override {
        int generation = ++starts;
        for (;;) {
            beats[generation]++;
            OsSleep(1);
        }
    }
    std::atomic<int> starts{0};
};

TEST(Thread, StartingAgainEndsTheThreadStillRunning) {
    for (auto& b : beats) b = 0;
    auto* thread = NewObject<BeatingThread>();
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor([] { return beats[1].load() > 0; }));
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor([] { return beats[2].load() > 0; }));
    // The first thread has stopped beating: give it time to show it would not.
    int first = beats[1].load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(beats[1].load(), first + 1);
    EXPECT_GT(beats[2].load(), 0);
    thread->destroy(DestroyAndFree);  // ends the second thread as well
    int second = beats[2].load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(beats[2].load(), second + 1);
}

// Beats without any cancellation point until it is released, then sleeps for ever.
class StubbornThread : public Thread {
public:
    uint32_t Run(uint32_t) override {
        while (!released.load()) beats++;
        for (;;) OsSleep(1);
    }
    std::atomic<bool> released{false};
    std::atomic<uint32_t> beats{0};
};

// What an owner frees after Terminate must be beyond the thread's reach: Terminate returns only
// once the thread has ended, even one that cannot be cancelled until later.
TEST(Thread, TerminateReturnsOnlyOnceTheThreadHasEnded) {
    auto* thread = NewObject<StubbornThread>();
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor([&] { return thread->beats.load() > 0; }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        thread->released = true;
    });
    thread->Terminate();
    uint32_t beatsAtEnd = thread->beats.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread->beats.load(), beatsAtEnd);
    EXPECT_EQ(thread->handle, nullptr);
    releaser.join();
    thread->destroy(DestroyAndFree);
}

// A clock that moves a quarter of a second each time it is read.
std::atomic<int64_t> steppingCount{0};
int64_t SteppingFrequency() {
    return 1000;  // one count per millisecond
}
int64_t SteppingRead() {
    return steppingCount += 250;
}
const CounterSource steppingCounter = {&SteppingFrequency, &SteppingRead};

// The wait for a thread's end is bounded by the clock, not by how many sleeps it has made (a sleep
// may take far longer than asked): on a clock that moves 250 ms at each reading, a 1000 ms wait
// for a thread that does not end gives up once the clock has passed 1000 ms.
TEST(Thread, WaitingForItsEndIsBoundedByTheClock) {
    auto* thread = NewObject<StubbornThread>();
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor([&] { return thread->beats.load() > 0; }));  // Run has begun
    const CounterSource* previous = ClockUseCounter(&steppingCounter);
    ClockInit();
    const uint32_t start = ClockMilliseconds();
    const ThreadEndWait waited = WaitForThreadEnd(*thread, 1000);
    const uint32_t elapsed = ClockMilliseconds() - start;
    ClockUseCounter(previous);
    ClockInit();
    EXPECT_EQ(waited, ThreadEndWait::TimedOut);
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LE(elapsed, 1000u + 3 * 250u);
    thread->released = true;
    thread->destroy(DestroyAndFree);
}

#ifndef _WIN32
// The thread's scheduling as the kernel reports it from inside the thread.
class SchedulingThread : public Thread {
public:
    uint32_t Run(uint32_t) override {
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
        priority = param.sched_priority;
        return 0;
    }
    int policy = -1;
    int priority = -1;
};

// A modest real-time priority: above normal threads, below the kernel's interrupt threads (50).
// Only a process with the right to it (root here) gets one; others run a normal thread.
TEST(Thread, RunsAtAModestRealtimePriorityWhereAllowed) {
    auto* thread = NewObject<SchedulingThread>();
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor([&] { return !thread->running.load(); }));
    if (geteuid() == 0) {
        EXPECT_EQ(thread->policy, SCHED_FIFO);
    }
    if (thread->policy == SCHED_FIFO) {
        EXPECT_GE(thread->priority, 1);
        EXPECT_LT(thread->priority, 50);
    } else {
        EXPECT_EQ(thread->policy, SCHED_OTHER);
    }
    thread->destroy(DestroyAndFree);
}
#endif

}  // namespace
