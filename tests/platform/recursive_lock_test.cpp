/*
 * Exercises RecursiveLock through its owner and count fields. Nested Lock calls by one thread
 * raise the count, and each Unlock lowers it, clearing the owner only at zero. Lock(false) returns
 * false while another thread holds the lock, and Unlock by a non-owner or on a free lock changes
 * nothing. SetUp and TearDown pair Init with Destroy around each test.
 */
#include "platform/recursive_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/os_thread.h"

namespace {

class RecursiveLockTest : public testing::Test {
protected:
    void SetUp() override { lock.Init(); }
    void TearDown() override { lock.Destroy(); }
    RecursiveLock lock;
};

TEST_F(RecursiveLockTest, CountsNestedLocksAndClearsTheOwnerOnlyAtZero) {
    // owner holds the id from OsCurrentThreadId while held and 0 when free.
    const uint32_t self = OsCurrentThreadId();
    EXPECT_EQ(lock.owner.load(), 0u);
    EXPECT_FALSE(lock.HeldByCurrentThread());
    ASSERT_TRUE(lock.Lock(true));
    EXPECT_EQ(lock.count.load(), 1u);
    ASSERT_TRUE(lock.Lock(true));
    EXPECT_EQ(lock.count.load(), 2u);
    EXPECT_EQ(lock.owner.load(), self);
    lock.Unlock();
    EXPECT_EQ(lock.count.load(), 1u);
    EXPECT_EQ(lock.owner.load(), self);
    EXPECT_TRUE(lock.HeldByCurrentThread());
    lock.Unlock();
    EXPECT_EQ(lock.count.load(), 0u);
    EXPECT_EQ(lock.owner.load(), 0u);
    EXPECT_FALSE(lock.HeldByCurrentThread());
}

TEST_F(RecursiveLockTest, UnlockOfAFreeLockIsIgnored) {
    lock.Unlock();
    EXPECT_EQ(lock.count.load(), 0u);
    ASSERT_TRUE(lock.Lock(false));
    EXPECT_EQ(lock.count.load(), 1u);
    lock.Unlock();
    EXPECT_EQ(lock.count.load(), 0u);
}

TEST_F(RecursiveLockTest, OtherThreadsCanNeitherTakeNorReleaseAHeldLock) {
    ASSERT_TRUE(lock.Lock(true));
    // The holder's second Lock raises count to 2, so two Unlocks are needed further down before
    // another thread can take it.
    ASSERT_TRUE(lock.Lock(false));  // the holder may try again and succeeds
    const uint32_t self = OsCurrentThreadId();
    bool tried = true;
    bool heldThere = true;
    // The other thread's failed Lock and ignored Unlock must leave owner and count exactly as the
    // holder set them.
    std::thread([&] {
        tried = lock.Lock(false);
        lock.Unlock();  // not the owner: ignored
        heldThere = lock.HeldByCurrentThread();
    }).join();
    EXPECT_FALSE(tried);
    EXPECT_FALSE(heldThere);
    EXPECT_EQ(lock.owner.load(), self);
    EXPECT_EQ(lock.count.load(), 2u);
    lock.Unlock();
    lock.Unlock();

    bool takenThere = false;
    // With the count back at 0, a different thread can take the lock without waiting.
    std::thread([&] {
        takenThere = lock.Lock(false);
        if (takenThere) lock.Unlock();
    }).join();
    EXPECT_TRUE(takenThere);
    EXPECT_EQ(lock.count.load(), 0u);
}

TEST_F(RecursiveLockTest, ExcludesOtherThreads) {
    int shared = 0;
    auto work = [&] {
        // Reading and writing shared in two steps would lose increments if both threads were
        // inside at once. Nesting also checks that the count returns to zero each round, so the
        // other thread can get in.
        for (int i = 0; i < 5000; i++) {
            lock.Lock(true);
            lock.Lock(true);
            int value = shared;
            shared = value + 1;
            lock.Unlock();
            lock.Unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // Two threads of 5000 increments each.
    EXPECT_EQ(shared, 10000);
    EXPECT_EQ(lock.count.load(), 0u);
    EXPECT_EQ(lock.owner.load(), 0u);
}

}  // namespace
