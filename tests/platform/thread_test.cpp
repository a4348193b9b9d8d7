#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os_sleep.h"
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
        EXPECT_EQ(thread->seenParameter.load(), 0u); // Start passes 0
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
    thread->destroy(DestroyAndFree); // ends the second thread as well
    int second = beats[2].load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(beats[2].load(), second + 1);
}

} // namespace
