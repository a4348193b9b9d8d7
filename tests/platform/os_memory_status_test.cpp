/*
 * On Windows, checks that OsMemoryStatus reports the total and available virtual address space cut
 * to their low 32 bits. The reference values are GlobalMemoryStatusEx readings taken right before
 * and right after the call. Other platforms compile no test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/os_heap.h"

#ifdef _WIN32
#include <windows.h>

namespace {

MEMORYSTATUSEX SystemMemoryStatus() {
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx requires dwLength set to the structure's size before the call.
    status.dwLength = sizeof status;
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return status;
}

TEST(OsMemoryStatus, GivesTheLowWordsOfTheVirtualAddressSpace) {
    const MEMORYSTATUSEX before = SystemMemoryStatus();
    uint32_t total = 0;
    uint32_t available = 0;
    OsMemoryStatus(total, available);
    const MEMORYSTATUSEX after = SystemMemoryStatus();
    // The total is compared with the earlier reading alone.
    EXPECT_EQ(total, static_cast<uint32_t>(before.ullTotalVirtual));
    // Between the two readings around it: other threads of the process may map memory meanwhile.
    const uint32_t a = static_cast<uint32_t>(before.ullAvailVirtual);
    const uint32_t b = static_cast<uint32_t>(after.ullAvailVirtual);
    EXPECT_GE(available, std::min(a, b));
    EXPECT_LE(available, std::max(a, b));
}

}  // namespace
#endif
