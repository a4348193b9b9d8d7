#include "memory/mem_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Every start alignment against the lengths where the fill changes strategy (byte loop below 8,
// words, 32-byte blocks above 63); the bytes around the range must stay untouched.
TEST(MemFill, FillsExactlyTheRangeForEveryAlignmentAndLength) {
    const uint32_t lengths[] = {0, 1, 3, 7, 8, 9, 31, 63, 64, 65, 95, 96, 97, 200, 1000};
    for (uint8_t value : {uint8_t(0x00), uint8_t(0xA5)}) {
        for (uint32_t start = 0; start < 32; start++) {
            for (uint32_t length : lengths) {
                SCOPED_TRACE(testing::Message() << "value " << int(value) << " start " << start
                                                << " length " << length);
                alignas(32) uint8_t buffer[1100];
                const uint8_t guard = static_cast<uint8_t>(value ^ 0x5A);
                std::fill(std::begin(buffer), std::end(buffer), guard);
                MemFill(buffer + 16 + start, value, length);
                uint32_t wrong = 0;
                for (uint32_t i = 0; i < sizeof buffer; i++) {
                    bool inside = i >= 16 + start && i < 16 + start + length;
                    if (buffer[i] != (inside ? value : guard)) wrong++;
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
}

}  // namespace
