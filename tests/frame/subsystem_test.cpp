/*
 * Tests how subsystems are ordered and started on a private PtrArray, and how the global registry
 * is made on first use. Constructing a Subsystem with a registry inserts it there sorted by
 * priority. InitSubsystems calls init in that order and sets SubsystemInitialised on success.
 * ShutdownSubsystems walks backwards, calls shutdown only where that flag is set, and clears the
 * flag only when shutdown succeeds. RecordingSubsystem logs every call into the shared calls
 * vector so the exact sequence can be compared.
 */
#include "frame/subsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/exit_list.h"
#include "frame/subsystem_registry.h"

namespace {

std::vector<std::string> calls;

class RecordingSubsystem : public Subsystem {
public:
    // The init and shutdown results are fixed for each instance, so either step can be made to
    // fail.
    RecordingSubsystem(const char* label, uint8_t rank, PtrArray& registry, bool initResult = true,
                       bool shutdownResult = true)
        : Subsystem(label, rank, registry),
          initResult_(initResult),
          shutdownResult_(shutdownResult) {}
    bool init() override {
        calls.push_back(std::string("init ") + name);
        return initResult_;
    }
    bool shutdown() override {
        calls.push_back(std::string("shutdown ") + name);
        return shutdownResult_;
    }

private:
    bool initResult_, shutdownResult_;
};

// Reads the names in registry order, which is the priority order built at construction.
std::vector<std::string> Names(PtrArray& registry) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < registry.count; i++)
        names.push_back(static_cast<Subsystem*>(registry[i])->name);
    return names;
}

class SubsystemTest : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Each test gets its own registry, so the process-wide one stays untouched.
    PtrArray registry;
};

TEST_F(SubsystemTest, LowerPriorityStartsFirstAndStopsLast) {
    RecordingSubsystem music("music", 240, registry);
    RecordingSubsystem os("os", 1, registry);
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"os", "music"}));
    InitSubsystems(registry);
    EXPECT_EQ(os.flags, SubsystemInitialised);
    EXPECT_EQ(music.flags, SubsystemInitialised);
    ShutdownSubsystems(registry);
    EXPECT_EQ(os.flags, 0);
    EXPECT_EQ(music.flags, 0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"init os", "init music", "shutdown music", "shutdown os"}));
}

// An equal priority goes after those already present: late (240) follows music (240), while first
// (0) goes ahead of everything.
TEST_F(SubsystemTest, EqualPrioritiesKeepTheirConstructionOrder) {
    RecordingSubsystem music("music", 240, registry);
    RecordingSubsystem os("os", 1, registry);
    RecordingSubsystem late("late", 240, registry);
    RecordingSubsystem middle("middle", 100, registry);
    RecordingSubsystem first("first", 0, registry);
    EXPECT_EQ(Names(registry),
              (std::vector<std::string>{"first", "os", "middle", "music", "late"}));
    InitSubsystems(registry);
    ShutdownSubsystems(registry);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"init first", "init os", "init middle", "init music",
                                        "init late", "shutdown late", "shutdown music",
                                        "shutdown middle", "shutdown os", "shutdown first"}));
}

TEST_F(SubsystemTest, FailedInitIsSkippedAtShutdownAndFailedShutdownStaysInitialised) {
    RecordingSubsystem failing("failing", 5, registry, false);
    // failing never gets the flag, so shutdown skips it. stubborn refuses to shut down, so its
    // flag stays set.
    RecordingSubsystem stubborn("stubborn", 6, registry, true, false);
    InitSubsystems(registry);
    EXPECT_EQ(failing.flags, 0);
    EXPECT_EQ(stubborn.flags, SubsystemInitialised);
    ShutdownSubsystems(registry);
    EXPECT_EQ(stubborn.flags, SubsystemInitialised);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"init failing", "init stubborn", "shutdown stubborn"}));
}

// The base init reports failure, so a plain Subsystem is listed but never initialised.
TEST_F(SubsystemTest, BaseSubsystemInitFailsAndStaysUninitialised) {
    Subsystem plain("plain", 7, registry);
    InitSubsystems(registry);
    EXPECT_EQ(plain.flags, 0);
    EXPECT_EQ(plain.priority, 7);
    EXPECT_STREQ(plain.name, "plain");
}

TEST(SubsystemRegistry, IsCreatedOnFirstUseAndRegistersItsReleaseWithTheExitList) {
    ClearExitList();
    {
        // Without a registry argument the constructor uses SubsystemRegistry(), which the first
        // call creates.
        Subsystem a("a", 3);
        Subsystem b("b", 2);
        PtrArray& global = SubsystemRegistry();
        EXPECT_EQ(global.growStep, 32u);
        EXPECT_EQ(Names(global), (std::vector<std::string>{"b", "a"}));
        EXPECT_NE(global.data, nullptr);
    }
    RunExitFunctions();  // the release of the registry's storage was registered first of all
    EXPECT_EQ(SubsystemRegistry().count, 0u);
    EXPECT_EQ(SubsystemRegistry().data, nullptr);
    // Runs whatever was registered after the first run, leaving the exit list empty for later
    // tests.
    RunExitFunctions();
}

}  // namespace
