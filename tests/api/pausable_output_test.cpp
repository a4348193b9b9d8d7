/*
 * Checks that a paused PausableOutputDevice refuses buffer locks. While paused, it still clears
 * the asked span of every ring when the wrapped device cannot report its rings drained. Resuming
 * signals the output event once and lets locks reach the rings again. The fixture wraps a
 * VirtualOutputDevice, starts it in stereo and fills each 64-byte ring with 0x55, so cleared bytes
 * show up as zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/pausable_output_device.h"
#include "memory/mem_fill.h"
#include "tests/support/virtual_output_device.h"

namespace {

class PausableOutputTest : public ::testing::Test {
protected:
    PausableOutputTest() {
        inner = NewObject<VirtualOutputDevice>();
        device = NewObject<PausableOutputDevice>(inner);
        EXPECT_TRUE(device->create(nullptr));
        EXPECT_TRUE(device->createEvent());
        EXPECT_TRUE(device->startPrimary({16, 44100, 2}));
        for (uint32_t i = 0; i < OutputBufferCount; ++i) {
            EXPECT_TRUE(device->createBuffer(i, {16, 44100, 1}, 64));
            MemFill(inner->buffers[i].data, 0x55, 64);
        }
    }
    ~PausableOutputTest() override { device->destroy(DestroyAndFree); }

    bool cleared(uint32_t index, uint32_t from, uint32_t to) const {
        for (uint32_t i = from; i < to; ++i)
            if (inner->buffers[index].data[i] != 0) return false;
        return true;
    }

    VirtualOutputDevice* inner;
    PausableOutputDevice* device;
};

TEST_F(PausableOutputTest, PausedLocksFailAndRingsThatPlayOnAreCleared) {
    struct Case {
        RingBacklog backlog;
        bool clears;  // whether the asked range of both rings is cleared
    };
    // With an unknown backlog the rings may still be playing and the span is zeroed; with a
    // drained backlog they are left as they are.
    for (const Case& c : {Case{RingBacklog::Unknown, true}, Case{RingBacklog::Drained, false}}) {
        for (uint32_t i = 0; i < OutputBufferCount; ++i) MemFill(inner->buffers[i].data, 0x55, 64);
        inner->backlogReport = c.backlog;
        device->setPaused(true);
        LockedRange range;
        // A range across the end of the rings.
        EXPECT_EQ(device->lock(OutputLeft, 48, 32, false, &range), LockStatus::Failed);
        EXPECT_EQ(range.first, nullptr);
        for (uint32_t i = 0; i < OutputBufferCount; ++i) {
            // The range of 32 from offset 48 wraps into 48..64 plus 0..16 of each ring, while the
            // middle 16..48 must keep its fill in both cases.
            EXPECT_EQ(cleared(i, 48, 64) && cleared(i, 0, 16), c.clears);
            EXPECT_FALSE(cleared(i, 16, 48));
        }
        // A refused lock must leave no lock held on the inner device.
        EXPECT_EQ(inner->locksHeld, 0u);
    }

    // Resuming wakes the output stage, and locks reach the rings again.
    uint32_t signals = inner->eventSignals;
    device->setPaused(false);
    EXPECT_EQ(inner->eventSignals, signals + 1);
    LockedRange range;
    ASSERT_EQ(device->lock(OutputLeft, 0, 16, false, &range), LockStatus::Locked);
    EXPECT_EQ(range.first, inner->buffers[OutputLeft].data);
    device->unlock(OutputLeft, range);
}

}  // namespace
