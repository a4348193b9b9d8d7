#include "tests/output/output_fixture.h"

namespace {

constexpr uint32_t RingBytes = 8820;
constexpr uint32_t RingFrames = 4410;

// Running frame indices first, first + 1, ... for count frames.
std::vector<uint16_t> Indices(uint32_t first, uint32_t count) {
    std::vector<uint16_t> values;
    for (uint32_t i = 0; i < count; ++i) values.push_back(static_cast<uint16_t>(first + i));
    return values;
}

std::vector<uint16_t> Slice(const std::vector<uint16_t>& values, uint32_t from, uint32_t count) {
    return std::vector<uint16_t>(values.begin() + from, values.begin() + from + count);
}

TEST_F(OutputStageTest, EqualPlayAndWritePositionsRenderAWholeBuffer) {
    buildOpen();
    EXPECT_EQ(system->bufferMicroseconds, 100000u);
    clock.advance(100000);  // one round of the buffer
    system->Refill();
    EXPECT_EQ(framesRendered(), RingFrames);
    EXPECT_EQ(ring(OutputLeft), Indices(0, RingFrames));
    EXPECT_EQ(ring(OutputRight), Indices(0, RingFrames));
    EXPECT_EQ(system->writePos[OutputLeft], 0u);
    EXPECT_EQ(system->writePos[OutputRight], 0u);
}

// Two notifications signalled in one go wake the thread twice; the second wake finds the position
// where the first pass left it, which must not count as a whole round.
TEST_F(OutputStageTest, AWakeUpWithoutMovementRendersNothing) {
    buildOpen();
    clock.advance(50000);
    device->advance(4410, false);
    system->Refill();
    clock.advance(99999);
    system->Refill();
    EXPECT_EQ(framesRendered(), 2205u);
    EXPECT_EQ(system->writePos[OutputLeft], 4410u);
    clock.advance(1);  // a whole round since the last pass
    system->Refill();
    EXPECT_EQ(framesRendered(), 2205u + 4410u);
    EXPECT_EQ(system->writePos[OutputLeft], 4410u);
}

// A device whose rings stop where the written bytes end (ALSA's emulated rings) drains them within
// milliseconds after an underrun: equal positions soon after a pass are then a whole round, which
// the device reports. Its answer wins over the time since the last pass, both ways.
TEST_F(OutputStageTest, EqualPositionsFollowWhatTheDeviceSaysItsRingsHold) {
    struct Step {
        RingBacklog report;
        uint64_t microseconds;  // clock advance before the pass
        uint32_t frames;        // frames the pass renders
    };
    const Step steps[] = {
        {RingBacklog::Unknown, 1000, 0},           // soon after the last pass: nothing moved
        {RingBacklog::Drained, 1000, RingFrames},  // soon, but everything was played
        {RingBacklog::Pending, 200000, 0},         // long ago, but nothing was played
        {RingBacklog::Unknown, 0, RingFrames},     // long ago: a whole round
    };
    buildOpen();
    uint32_t rendered = 0;
    for (const Step& step : steps) {
        device->backlogReport = step.report;
        clock.advance(step.microseconds);
        system->Refill();
        EXPECT_EQ(framesRendered() - rendered, step.frames) << static_cast<int>(step.report);
        rendered = framesRendered();
        EXPECT_EQ(system->writePos[OutputLeft], 0u);
    }
}

TEST_F(OutputStageTest, APassRendersTheRangePlayedSinceTheLastOne) {
    buildOpen();
    device->advance(4410, false);
    system->Refill();
    EXPECT_EQ(framesRendered(), 2205u);
    EXPECT_EQ(system->writePos[OutputLeft], 4410u);
    EXPECT_EQ(system->writePos[OutputRight], 4410u);
    EXPECT_EQ(Slice(ring(OutputLeft), 0, 2205), Indices(0, 2205));
    EXPECT_EQ(ring(OutputLeft)[2205], 0u);  // beyond the range: the silence of open
    EXPECT_EQ(device->locksHeld, 0u);
}

TEST_F(OutputStageTest, ARangeAcrossTheEndRendersInTwoCallsTheSecondFromTheStart) {
    buildOpen();
    device->advance(8000, false);
    system->Refill();
    device->advance(2000, false);  // play positions now at 1180
    system->Refill();
    // 820 bytes up to the end, then 1180 from the start of both buffers.
    EXPECT_EQ(mixer->passFrames(), (std::vector<uint32_t>{2048, 1952, 410, 590}));
    for (uint32_t i : {OutputLeft, OutputRight}) {
        std::vector<uint16_t> values = ring(i);
        EXPECT_EQ(Slice(values, 4000, 410), Indices(4000, 410));
        EXPECT_EQ(Slice(values, 0, 590), Indices(4410, 590));
        EXPECT_EQ(values[590], 590u);  // rendered by the first pass, not overwritten
        EXPECT_EQ(system->writePos[i], 1180u);
    }
}

TEST_F(OutputStageTest, PlayPositionsAreRoundedDownToWholeFrames) {
    buildOpen();
    device->advance(1001, false);
    system->Refill();
    EXPECT_EQ(framesRendered(), 500u);
    EXPECT_EQ(system->writePos[OutputLeft], 1000u);
}

TEST_F(OutputStageTest, TheSmallerFreeRangeOfTheTwoBuffersIsRendered) {
    buildOpen();
    device->buffers[OutputLeft].playPosition = 4000;
    device->buffers[OutputRight].playPosition = 3000;
    system->Refill();
    EXPECT_EQ(framesRendered(), 1500u);
    EXPECT_EQ(system->writePos[OutputLeft], 3000u);
    EXPECT_EQ(system->writePos[OutputRight], 3000u);
}

TEST_F(OutputStageTest, APassStampsTheSoundSystemAndReleasesItsLock) {
    buildOpen();
    clock.advance(123456);
    device->advance(400, false);
    system->Refill();
    EXPECT_EQ(system->lastStamp, 123456u);
    EXPECT_EQ(system->lock.count.load(), 0u);
    EXPECT_EQ(system->lock.owner.load(), 0u);
}

TEST_F(OutputStageTest, AnUnreadablePlayPositionEndsThePassWithoutRendering) {
    buildOpen();
    device->advance(4410, false);
    device->buffers[OutputRight].failPosition = true;
    system->Refill();
    EXPECT_EQ(framesRendered(), 0u);
    EXPECT_EQ(device->buffers[OutputLeft].locks, 1u);  // only the silencing of open
    EXPECT_EQ(system->writePos[OutputLeft], 0u);
}

struct LockCase {
    const char* name;
    std::vector<LockStatus> left;  // results of the pass's lock calls on each buffer
    std::vector<LockStatus> right;
    bool rendered;
    uint32_t leftRestores;
    uint32_t rightRestores;
    uint32_t leftUnlocks;  // unlocks of the pass
    uint32_t rightUnlocks;
};

class RefillLockTest : public OutputStageTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(RefillLockTest, LockFailuresAreRestoredOnceOrAbandonThePass) {
    const LockCase& c = GetParam();
    buildOpen();
    device->advance(4410, false);
    device->scriptLocks(OutputLeft, c.left.data(), static_cast<uint32_t>(c.left.size()));
    device->scriptLocks(OutputRight, c.right.data(), static_cast<uint32_t>(c.right.size()));
    uint32_t unlocksBefore[2] = {device->buffers[OutputLeft].unlocks,
                                 device->buffers[OutputRight].unlocks};
    system->Refill();

    EXPECT_EQ(framesRendered(), c.rendered ? 2205u : 0u);
    uint32_t expectedWrite = c.rendered ? 4410u : 0u;
    EXPECT_EQ(system->writePos[OutputLeft], expectedWrite);
    EXPECT_EQ(system->writePos[OutputRight], expectedWrite);
    EXPECT_EQ(device->buffers[OutputLeft].restores, c.leftRestores);
    EXPECT_EQ(device->buffers[OutputRight].restores, c.rightRestores);
    EXPECT_EQ(device->buffers[OutputLeft].unlocks - unlocksBefore[0], c.leftUnlocks);
    EXPECT_EQ(device->buffers[OutputRight].unlocks - unlocksBefore[1], c.rightUnlocks);
    EXPECT_EQ(device->locksHeld, 0u);
    EXPECT_EQ(system->lock.count.load(), 0u);

    // The range that was not rendered is tried again at the next pass.
    if (!c.rendered) {
        system->Refill();
        EXPECT_EQ(framesRendered(), 2205u);
        EXPECT_EQ(Slice(ring(OutputRight), 0, 2205), Indices(0, 2205));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RefillLockTest,
    ::testing::Values(
        LockCase{"LeftLostThenRestored", {LockStatus::Lost}, {}, true, 1, 0, 1, 1},
        LockCase{"RightLostThenRestored", {}, {LockStatus::Lost}, true, 0, 1, 1, 1},
        LockCase{"LostTwice", {LockStatus::Lost, LockStatus::Lost}, {}, false, 1, 0, 0, 0},
        LockCase{"LostThenFailed", {LockStatus::Lost, LockStatus::Failed}, {}, false, 1, 0, 0, 0},
        LockCase{"LeftFailedIsNotRestored", {LockStatus::Failed}, {}, false, 0, 0, 0, 0},
        LockCase{"RightFailedUnlocksTheLeft", {}, {LockStatus::Failed}, false, 0, 0, 1, 0},
        LockCase{"RightLostTwiceUnlocksTheLeft",
                 {},
                 {LockStatus::Lost, LockStatus::Lost},
                 false,
                 0,
                 1,
                 1,
                 0}),
    [](const ::testing::TestParamInfo<LockCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

}  // namespace
