/*
 * Checks the process-wide exit list: RegisterExitFunction returns 0 when it accepts a function and
 * 1 once ExitListCapacity entries are held, and RunExitFunctions calls the entries newest first
 * and then leaves the list empty. Clearing the list before and after each test keeps entries left
 * by other tests from running here.
 */
#include "frame/exit_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> ran;

// Each N gives a distinct function, so the recorded numbers show which entry ran and in what
// order.
template <int N>
void Record() {
    ran.push_back(N);
}

class ExitListTest : public testing::Test {
protected:
    void SetUp() override {
        ClearExitList();
        ran.clear();
    }
    void TearDown() override { ClearExitList(); }
};

TEST_F(ExitListTest, RunsInReverseOrderOfRegistrationOnce) {
    EXPECT_EQ(RegisterExitFunction(Record<1>), 0);
    EXPECT_EQ(RegisterExitFunction(nullptr), 0);  // accepted, nothing added
    EXPECT_EQ(RegisterExitFunction(Record<2>), 0);
    EXPECT_EQ(RegisterExitFunction(Record<3>), 0);
    RunExitFunctions();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    RunExitFunctions();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(ExitListTest, HoldsSixtyFourFunctionsAndRefusesMore) {
    for (uint32_t i = 0; i < ExitListCapacity; i++)
        ASSERT_EQ(RegisterExitFunction(Record<1>), 0) << i;
    EXPECT_EQ(RegisterExitFunction(Record<2>), 1);
    RunExitFunctions();
    EXPECT_EQ(ran, std::vector<int>(ExitListCapacity, 1));
}

}  // namespace
