/*
 * Tests ByteBuffer, whose data points to a heap block of exactly size bytes, with used tracking
 * the filled part. The fixture initialises the buffer before each test and releases it afterwards.
 * Growth through GrowBy or Resize keeps the contents, shrinking stays in place and clamps used,
 * and a size of 0 frees the block. A refused ReAlloc leaves the buffer as it was, and Release
 * frees the block only while ByteBufferOwnsData is set.
 */
#include "memory/byte_buffer.h"

#include <gtest/gtest.h>

#include "memory/allocator.h"
#include "tests/memory/test_heap.h"

namespace {

class ByteBufferTest : public testing::Test {
protected:
    void SetUp() override { ByteBufferInit(&buffer); }
    void TearDown() override { ByteBufferRelease(&buffer); }
    ByteBuffer buffer;
};

TEST_F(ByteBufferTest, StartsEmptyAndOwning) {
    EXPECT_EQ(buffer.flags, ByteBufferOwnsData);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_EQ(buffer.used, 0u);
}

TEST_F(ByteBufferTest, GrowByKeepsTheContents) {
    ASSERT_TRUE(ByteBufferGrowBy(&buffer, 10));
    EXPECT_EQ(buffer.size, 10u);
    EXPECT_EQ(MemSize(buffer.data), 10u);
    for (uint8_t i = 0; i < 10; i++) buffer.data[i] = i;
    ASSERT_TRUE(ByteBufferResize(&buffer, 5000));
    EXPECT_EQ(buffer.size, 5000u);
    for (uint8_t i = 0; i < 10; i++) EXPECT_EQ(buffer.data[i], i);
}

TEST_F(ByteBufferTest, ResizeSmallerClampsUsed) {
    struct Case {
        uint32_t used, newSize, usedAfter;
    };
    // Used 80 clamps to the new size of 50, used 20 fits and is kept, and resizing 100 to 100
    // changes nothing. In each case the same block is kept.
    for (Case c : {Case{80, 50, 50}, Case{20, 50, 20}, Case{100, 100, 100}}) {
        SCOPED_TRACE(c.newSize);
        ASSERT_TRUE(ByteBufferResize(&buffer, 100));
        buffer.used = c.used;
        void* data = buffer.data;
        ASSERT_TRUE(ByteBufferResize(&buffer, c.newSize));
        EXPECT_EQ(buffer.data, data);
        EXPECT_EQ(buffer.size, c.newSize);
        EXPECT_EQ(MemSize(buffer.data), c.newSize);
        EXPECT_EQ(buffer.used, c.usedAfter);
    }
}

TEST_F(ByteBufferTest, ResizeToZeroFreesTheData) {
    TestHeap heap;
    ASSERT_TRUE(ByteBufferResize(&buffer, 64));
    buffer.used = 30;
    ASSERT_TRUE(ByteBufferResize(&buffer, 0));
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_EQ(buffer.used, 0u);
    EXPECT_EQ(heap.freeCalls, 1);
}

TEST_F(ByteBufferTest, FailedGrowthChangesNothing) {
    ASSERT_TRUE(ByteBufferResize(&buffer, 16));
    buffer.used = 16;
    uint8_t* data = buffer.data;
    TestHeap heap;
    heap.failReAlloc = true;
    // Growing 16 bytes by 4096 needs a ReAlloc, which the heap refuses; pointer, size and used
    // must all survive.
    EXPECT_FALSE(ByteBufferGrowBy(&buffer, 4096));
    EXPECT_EQ(buffer.data, data);
    EXPECT_EQ(buffer.size, 16u);
    EXPECT_EQ(buffer.used, 16u);
}

TEST_F(ByteBufferTest, ReleaseLeavesDataItDoesNotOwn) {
    ASSERT_TRUE(ByteBufferResize(&buffer, 8));
    uint8_t* data = buffer.data;
    // With the ownership flag cleared, Release must leave the 8-byte block allocated and data
    // unchanged.
    buffer.flags = 0;
    ByteBufferRelease(&buffer);
    EXPECT_EQ(buffer.data, data);
    EXPECT_EQ(MemSize(data), 8u);
    buffer.flags = ByteBufferOwnsData;  // TearDown frees it
}

}  // namespace
