#include "tests/output/output_fixture.h"

namespace {

constexpr uint32_t RingBytes = 8820;

// What has not been heard after a whole ring was rendered at offset 0: the ring from the play
// position to the write position, plus what the device holds beyond the rings.
TEST_F(OutputStageTest, PendingFramesAreTheRingAheadOfPlayAndTheDevicesDelay) {
    struct Case {
        uint32_t played;  // bytes the play position moved after the pass
        RingBacklog backlog;
        uint64_t microseconds;  // since the pass
        uint32_t delay;
        uint32_t pending;
    };
    const Case cases[] = {
        {0, RingBacklog::Pending, 0, 0, 4410},     // all of it written, nothing played
        {0, RingBacklog::Unknown, 1000, 0, 4410},  // no telling from the device: too soon to be
                                                   // played
        {0, RingBacklog::Drained, 0, 0, 0},        // all played
        {0, RingBacklog::Unknown, 100000, 0, 0},   // a whole round later
        {1000, RingBacklog::Unknown, 0, 0, 3910}, {8818, RingBacklog::Unknown, 0, 512, 1 + 512},
    };
    buildOpen();
    for (const Case& c : cases) {
        clock.advance(100000);
        device->backlogReport = RingBacklog::Drained;
        device->advance((RingBytes - device->buffers[OutputLeft].playPosition) % RingBytes, false);
        system->Refill();  // a whole ring from offset 0
        ASSERT_EQ(system->writePos[OutputLeft], 0u);
        device->backlogReport = c.backlog;
        device->delay = c.delay;
        device->advance(c.played, false);
        clock.advance(c.microseconds);
        EXPECT_EQ(system->pendingFrames(), c.pending) << c.played << " " << c.microseconds;
    }
}

}  // namespace
