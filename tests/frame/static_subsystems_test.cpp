/*
 * Checks the two built-in subsystems against the process-wide registry. Constructing one inserts
 * it by priority, MusicSubsystem's init allocates the MusicRegistry array object and its shutdown
 * frees it, and OsSubsystem's init starts the clock. TestHeap is created after the subsystems, so
 * only the allocations and frees made by init and shutdown are counted or made to fail.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frame/exit_list.h"
#include "frame/music_subsystem.h"
#include "frame/os_subsystem.h"
#include "frame/subsystem_registry.h"
#include "memory/allocator.h"
#include "platform/clock.h"
#include "player/music_registry.h"
#include "tests/memory/test_heap.h"

namespace {

// Every test leaves the process-wide registry released, as the exit list would.
class StaticSubsystemsTest : public testing::Test {
protected:
    void SetUp() override { ClearExitList(); }
    // Running the exit list releases the registry storage that the first SubsystemRegistry() call
    // registered for release, so each test starts from an empty registry.
    void TearDown() override { RunExitFunctions(); }
};

TEST_F(StaticSubsystemsTest, NamesAndPriorities) {
    MusicSubsystem music;
    OsSubsystem os;
    EXPECT_STREQ(music.name, "VXMusic");
    EXPECT_EQ(music.priority, 240);
    EXPECT_STREQ(os.name, "VXOS");
    EXPECT_EQ(os.priority, 1);
    // OS, priority 1, comes first although it was constructed after music, priority 240.
    EXPECT_EQ(SubsystemRegistry()[0], static_cast<Subsystem*>(&os));
    EXPECT_EQ(SubsystemRegistry()[1], static_cast<Subsystem*>(&music));
}

TEST_F(StaticSubsystemsTest, MusicCreatesAnEmptyRegistryObjectAndDestroysIt) {
    MusicSubsystem music;
    ASSERT_EQ(MusicRegistry, nullptr);
    TestHeap heap;
    ASSERT_TRUE(music.init());
    ASSERT_NE(MusicRegistry, nullptr);
    // The empty array holds no storage yet. The Append below makes its first allocation, which
    // shutdown frees together with the object.
    EXPECT_EQ(MusicRegistry->data, nullptr);
    EXPECT_EQ(MusicRegistry->count, 0u);
    EXPECT_EQ(MusicRegistry->growStep, 32u);
    EXPECT_EQ(MusicRegistry->growFlags, 0u);
    EXPECT_EQ(uint32_t(MemHeader(MusicRegistry)->flags), MemKindObject);
    int entry = 0;
    ASSERT_EQ(Append(*MusicRegistry, static_cast<void*>(&entry)), 0);
    int freesBefore = heap.freeCalls;
    EXPECT_TRUE(music.shutdown());
    EXPECT_EQ(MusicRegistry, nullptr);
    EXPECT_EQ(heap.freeCalls - freesBefore, 2);  // its storage and the array object
    EXPECT_EQ(entry, 0);                         // listed objects are not touched
}

TEST_F(StaticSubsystemsTest, MusicInitFailsWhenTheRegistryCannotBeAllocated) {
    MusicSubsystem music;
    TestHeap heap;
    heap.failAlloc = true;
    EXPECT_FALSE(music.init());
    EXPECT_EQ(MusicRegistry, nullptr);
}

TEST_F(StaticSubsystemsTest, OsInitStartsTheClock) {
    OsSubsystem os;
    EXPECT_TRUE(os.init());
    EXPECT_GT(GetClock().frequency, 0);
    EXPECT_LT(ClockMilliseconds(), 1000u);  // the origin is now
    EXPECT_TRUE(os.shutdown());
}

}  // namespace
