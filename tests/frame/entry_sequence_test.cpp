#include "frame/entry_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/exit_list.h"
#include "frame/subsystem.h"
#include "frame/subsystem_registry.h"
#include "memory/allocator.h"
#include "platform/recursive_lock.h"
#include "player/music_registry.h"

namespace {

struct Observed {
    bool heapLock = false;
    std::vector<std::string> order;
    std::vector<int> flags;
    bool musicRegistry = false;
} observed;

// Stands in for the main sequence and looks at the frame from inside it.
void Observe() {
    observed.heapLock = GetHeapLock() != nullptr;
    PtrArray& registry = SubsystemRegistry();
    for (uint32_t i = 0; i < registry.count; i++) {
        auto* subsystem = static_cast<Subsystem*>(registry[i]);
        observed.order.push_back(subsystem->name);
        observed.flags.push_back(subsystem->flags);
    }
    observed.musicRegistry = MusicRegistry != nullptr;
}

TEST(ProgramFrame, BringsEverythingUpAroundTheMainSequenceAndTakesItDownAgain) {
    RunProgramFrame(Observe);
    EXPECT_TRUE(observed.heapLock);
    EXPECT_EQ(observed.order, (std::vector<std::string>{"VXOS", "VXMusic"}));
    EXPECT_EQ(observed.flags, (std::vector<int>{SubsystemInitialised, SubsystemInitialised}));
    EXPECT_TRUE(observed.musicRegistry);

    EXPECT_EQ(MusicRegistry, nullptr);
    EXPECT_EQ(GetHeapLock(), nullptr);
    // The exit list released the registry's storage: the next use finds it empty.
    EXPECT_EQ(SubsystemRegistry().count, 0u);
    RunExitFunctions();
}

}  // namespace
