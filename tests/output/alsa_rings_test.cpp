// The ALSA device's emulated rings against ALSA's null device, which takes every write at once:
// what the feeder plays, where the play positions stop and what the device reports and signals.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/directsound/alsa/alsa_output_device.h"
#include "memory/object.h"
#include "tests/support/wait_for.h"

namespace {

constexpr uint32_t RingBytes = 8820;
const OutputFormat Stereo{16, 44100, 2};
const OutputFormat Mono{16, 44100, 1};

class AlsaRings : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = testing::TempDir() + "alsa_rings_test.conf";
        FILE* file = std::fopen(config_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("pcm.!default { type null }\n", file);
        std::fclose(file);
        setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
        device = NewObject<AlsaOutputDevice>();
        ASSERT_TRUE(device->create(nullptr));
        ASSERT_TRUE(device->createEvent());
        ASSERT_TRUE(device->startPrimary(Stereo));
        for (uint32_t i = 0; i < OutputBufferCount; ++i)
            ASSERT_TRUE(device->createBuffer(i, Mono, RingBytes));
        ASSERT_TRUE(device->setNotifications(RingBytes / 2, RingBytes - 2));
        device->play(OutputLeft);
        device->play(OutputRight);
    }
    void TearDown() override {
        DestroyObject(device, DestroyAndFree);
        unsetenv("ALSA_CONFIG_PATH");
        std::remove(config_.c_str());
    }

    // Writes bytes bytes at offset into both rings, the way a pass of the output stage does.
    void write(uint32_t offset, uint32_t bytes) {
        LockedRange ranges[OutputBufferCount];
        for (uint32_t i = 0; i < OutputBufferCount; ++i)
            ASSERT_EQ(device->lock(i, offset, bytes, false, &ranges[i]), LockStatus::Locked);
        for (uint32_t i = 0; i < OutputBufferCount; ++i) device->unlock(i, ranges[i]);
    }

    uint32_t position(uint32_t index) {
        uint32_t offset = 0xFFFFFFFF;
        EXPECT_TRUE(device->getPlayPosition(index, &offset));
        return offset;
    }

    // Whether the event is signalled (or becomes so soon); resets it like the output thread's wait.
    bool signalled() {
        std::atomic<bool> woke{false};
        std::thread waiter([&] {
            device->waitEvent();
            woke = true;
        });
        bool ok = WaitFor([&] { return woke.load(); }, std::chrono::milliseconds(500));
        if (!ok) device->signalEvent();  // lets the waiter end
        waiter.join();
        return ok;
    }

    AlsaOutputDevice* device = nullptr;

private:
    std::string config_;
};

TEST_F(AlsaRings, NothingWrittenNothingPlayedAndTheRingsCountAsDrained) {
    EXPECT_EQ(position(OutputLeft), 0u);
    EXPECT_EQ(device->backlog(OutputLeft), RingBacklog::Drained);
}

// While either ring has a range locked the feeder does not read them: the written bytes wait.
TEST_F(AlsaRings, WrittenBytesArePlayedOnceEveryRangeIsUnlocked) {
    LockedRange left, right;
    ASSERT_EQ(device->lock(OutputLeft, 0, 1000, false, &left), LockStatus::Locked);
    ASSERT_EQ(device->lock(OutputRight, 0, 1000, false, &right), LockStatus::Locked);
    device->unlock(OutputLeft, left);
    EXPECT_EQ(device->backlog(OutputLeft), RingBacklog::Pending);
    EXPECT_EQ(position(OutputLeft), 0u);
    device->unlock(OutputRight, right);
    ASSERT_TRUE(WaitFor([&] { return position(OutputLeft) == 1000; }));
    EXPECT_EQ(position(OutputRight), 1000u);
    EXPECT_EQ(device->backlog(OutputLeft), RingBacklog::Drained);
}

// The play positions stop where the written bytes end, short of any notification offset: the
// event is signalled all the same, or the output thread would never be woken to write more.
TEST_F(AlsaRings, RunningDrySignalsTheEventWherePositionsStop) {
    write(0, 1000);
    ASSERT_TRUE(WaitFor([&] { return device->backlog(OutputLeft) == RingBacklog::Drained; }));
    EXPECT_EQ(position(OutputLeft), 1000u);
    EXPECT_TRUE(signalled());
    EXPECT_FALSE(signalled());  // once
}

// A whole ring written from the play position is played once round, across the end, back to the
// same position (a whole round, which only the backlog tells apart from no movement); the next
// writes continue from there, split at the end of the ring.
TEST_F(AlsaRings, AWholeRingPlaysOnceRoundAndWritesAcrossTheEndFollow) {
    write(0, RingBytes);
    ASSERT_TRUE(WaitFor([&] { return device->backlog(OutputLeft) == RingBacklog::Drained; }));
    EXPECT_EQ(position(OutputLeft), 0u);
    EXPECT_EQ(position(OutputRight), 0u);
    EXPECT_TRUE(signalled());
    write(0, 8000);
    ASSERT_TRUE(WaitFor([&] { return position(OutputLeft) == 8000; }));
    write(8000, 1820);  // 820 bytes to the end, 1000 from the start
    ASSERT_TRUE(WaitFor([&] { return position(OutputLeft) == 1000; }));
    EXPECT_EQ(position(OutputRight), 1000u);
    EXPECT_EQ(device->backlog(OutputLeft), RingBacklog::Drained);
}

// More than a ring written before the feeder takes any counts as one ring: the rings never play
// bytes that were overwritten, and never a range twice.
TEST_F(AlsaRings, WritesBeyondARingCountAsOneRing) {
    LockedRange hold;
    ASSERT_EQ(device->lock(OutputRight, 0, 2, false, &hold),
              LockStatus::Locked);  // keeps the feeder out
    write(0, RingBytes);
    write(0, RingBytes);
    device->unlock(OutputRight, hold);
    ASSERT_TRUE(WaitFor([&] { return device->backlog(OutputLeft) == RingBacklog::Drained; }));
    EXPECT_EQ(position(OutputLeft), 0u);
}

}  // namespace

#endif
