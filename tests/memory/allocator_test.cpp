/*
 * Tests the tagged block allocator. MemAlloc asks the current Heap for a raw block larger than the
 * request and places a BlockHeader tagged "VXmm" below a user pointer aligned to MemAlignment.
 * MemSize, MemHeader, MemShrink, MemGrow and MemFree find the block again through that header and
 * refuse pointers that lack it. TestHeap and ShiftingHeap stand in as the current heap for their
 * lifetime, so tests can count heap calls, force failures and choose where raw blocks land.
 * MemoryStartup adds a recursive heap lock that MemLock takes.
 */
#include "memory/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "memory/heap.h"
#include "platform/recursive_lock.h"
#include "tests/memory/test_heap.h"

namespace {

bool Aligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % MemAlignment == 0;
}

bool AllBytes(const void* p, uint8_t value, uint32_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (uint32_t i = 0; i < n; i++) {
        if (b[i] != value) return false;
    }
    return true;
}

// The byte at index i is i*7+1 modulo 256. A copy shifted by fewer than 256 bytes differs by 7
// times the shift, so it fails HasPattern.
void FillPattern(void* p, uint32_t n) {
    auto* b = static_cast<uint8_t*>(p);
    for (uint32_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i * 7 + 1);
}

bool HasPattern(const void* p, uint32_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (uint32_t i = 0; i < n; i++) {
        if (b[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
    }
    return true;
}

TEST(MemAlloc, SizeZeroGivesNullWithoutTouchingTheHeap) {
    TestHeap heap;
    EXPECT_EQ(MemAlloc(MemZeroFill, 0), nullptr);
    EXPECT_EQ(heap.allocCalls, 0);
}

TEST(MemAlloc, ZeroFilledBlocksAreAlignedAndSizedExactly) {
    for (uint32_t size : {1u, 3u, 4u, 7u, 22u, 100u, 4096u, 100000u}) {
        SCOPED_TRACE(size);
        // Dirty the heap first so a missing fill would show.
        void* dirty = MemAlloc(0, size);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xCD, size);
        MemFree(dirty);

        void* block = MemAlloc(MemZeroFill, size);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(Aligned(block));
        EXPECT_EQ(MemSize(block), size);
        EXPECT_TRUE(AllBytes(block, 0, size));
        MemFree(block);
    }
}

TEST(MemAlloc, HeaderRecordsTagOffsetFlagsSizeAndAlignment) {
    void* block = MemAlloc(0xFFFF, 10);
    ASSERT_NE(block, nullptr);
    const BlockHeader* header = MemHeader(block);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::memcmp(header->tag, "VXmm", 4), 0);
    // All sixteen flag bits were asked for, but the stored flags lack bit 0x80: 0xFFFF becomes
    // 0xFF7F.
    EXPECT_EQ(uint32_t(header->flags), 0xFF7Fu);
    EXPECT_EQ(uint32_t(header->size), 10u);
    EXPECT_EQ(uint32_t(header->alignment), MemAlignment);
    EXPECT_EQ(uint32_t(header->zero), 0u);
    // The two bytes just below the user pointer hold the header offset minus 2, which leads from
    // the user pointer back to the header.
    uint16_t backOffset;
    std::memcpy(&backOffset, static_cast<uint8_t*>(block) - 2, 2);
    EXPECT_EQ(backOffset + 2u, uint32_t(header->offset));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(header) + header->offset, block);
    MemFree(block);
}

TEST(MemAlloc, RawBlockIsTheUserSizePlusTheHeaderRoom) {
    TestHeap heap;
    void* block = MemAlloc(0, 40);
    ASSERT_NE(block, nullptr);
    // The raw request is the user size plus the header room. With 4-byte alignment that room is 26
    // bytes, the 22-byte minimum offset plus 4 of slack; otherwise it is 38. So a request of 40
    // asks the heap for 66 or 78.
    EXPECT_EQ(heap.lastAllocBytes, 40 + (MemAlignment == 4 ? 26u : 38u));
    MemFree(block);
    EXPECT_EQ(heap.freeCalls, 1);
}

TEST(MemAlloc, FailedHeapAllocationGivesNull) {
    TestHeap heap;
    heap.failAlloc = true;
    EXPECT_EQ(MemAlloc(MemZeroFill, 16), nullptr);
    EXPECT_EQ(heap.allocCalls, 1);
}

TEST(MemAlloc, SizeThatCannotCarryAHeaderIsRefused) {
    TestHeap heap;
    // Adding the header room to UINT32_MAX - 5 would wrap past 32 bits, so the size is refused
    // before the heap is called.
    EXPECT_EQ(MemAlloc(0, UINT32_MAX - 5), nullptr);
    EXPECT_EQ(heap.allocCalls, 0);
}

TEST(GetHeap, RestoringGivesBackTheSameProcessHeapWithItsHandle) {
    Heap* process = GetHeap();
    // The process heap is made on first use. Its handle must survive a TestHeap being put in front
    // of it and taken away again, and UseHeap(nullptr) must return to it.
    void* block = MemAlloc(0, 16);  // the process heap is created by now
    ASSERT_NE(block, nullptr);
    void* handle = process->handle;
    EXPECT_NE(handle, nullptr);
    {
        TestHeap heap;
        EXPECT_EQ(GetHeap(), &heap);
    }
    EXPECT_EQ(GetHeap(), process);
    EXPECT_EQ(process->handle, handle);
    EXPECT_EQ(UseHeap(nullptr), process);
    EXPECT_EQ(GetHeap(), process);
    EXPECT_EQ(process->handle, handle);
    MemFree(block);
}

// A heap that hands out raw blocks at chosen distances from an alignment boundary, so every
// placement of the user block can be checked.
class ShiftingHeap final : public Heap {
public:
    // Becomes the current heap for its own lifetime, as TestHeap does.
    ShiftingHeap() {
        UseHeap(this);
        handle = this;
    }
    ~ShiftingHeap() { UseHeap(nullptr); }

    void* Alloc(uint32_t bytes) override { return Place(bytes); }
    bool Free(void* raw) override {
        sizes_.erase(raw);
        return true;
    }
    // Copies the old raw block's full recorded size, so the user data keeps its old offset inside
    // the new raw block, and MemGrow has to shift it if that offset is no longer aligned. With
    // mayMove false, growth fails here.
    void* ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t) override {
        if (!mayMove) return nullptr;
        void* moved = Place(bytes);
        std::memcpy(moved, raw, sizes_[raw]);
        sizes_.erase(raw);
        return moved;
    }
    void* ReAllocInPlace(void* raw, uint32_t) override { return raw; }

    uint32_t shift = 0;
    // Whether every live user block lies inside its raw block.
    bool Inside(const void* user, uint32_t size) const {
        for (const auto& [raw, bytes] : sizes_) {
            const auto* start = static_cast<const uint8_t*>(raw);
            const auto* u = static_cast<const uint8_t*>(user);
            if (u >= start && u + size <= start + bytes) return true;
        }
        return false;
    }

private:
    // Each raw block gets its own arena of bytes + 64. Rounding the base up to a multiple of 32
    // uses at most 31 bytes, so any shift up to 33 still fits. For example, base 0x1005 rounds to
    // 0x1020, and shift 2 gives 0x1022.
    void* Place(uint32_t bytes) {
        arenas_.emplace_back(bytes + 64);
        auto base = reinterpret_cast<uintptr_t>(arenas_.back().data());
        auto* raw = reinterpret_cast<uint8_t*>(((base + 31) & ~uintptr_t(31)) + shift);
        sizes_[raw] = bytes;
        return raw;
    }

    // Arenas are kept until the heap is destroyed, so freed raw blocks stay addressable, while
    // sizes_ lists only live blocks.
    std::vector<std::vector<uint8_t>> arenas_;
    std::map<void*, uint32_t> sizes_;
};

TEST(MemAlloc, UserBlockIsTheFirstAlignedAddressAtLeast22BytesAboveTheRawStart) {
    ShiftingHeap heap;
    for (uint32_t shift = 0; shift < MemAlignment; shift++) {
        SCOPED_TRACE(shift);
        heap.shift = shift;
        void* block = MemAlloc(MemZeroFill, 33);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(Aligned(block));
        const BlockHeader* header = MemHeader(block);
        ASSERT_NE(header, nullptr);
        EXPECT_GE(uint32_t(header->offset), 22u);
        EXPECT_LT(uint32_t(header->offset), 22 + MemAlignment);
        EXPECT_TRUE(heap.Inside(block, 33));
        // With 4-byte alignment the offset is the smallest value from 22 up that makes raw +
        // offset a multiple of 4. Shift 0 needs 24, shift 1 needs 23, shift 2 fits at 22, and
        // shift 3 needs 25.
        static const uint16_t offsetsOf4[4] = {24, 23, 22, 25};
        if (MemAlignment == 4) {
            EXPECT_EQ(uint32_t(header->offset), offsetsOf4[shift]);
        }
        MemFree(block);
    }
}

TEST(MemGrow, MovedBlockLandingOffAlignmentIsRealigned) {
    ShiftingHeap heap;
    void* block = MemAlloc(0, 20);
    ASSERT_NE(block, nullptr);
    FillPattern(block, 20);
    // The moved raw block lands 2 bytes off the boundary the first one sat on, so the copied user
    // data is misaligned until MemGrow moves it. The first 20 bytes must survive, and the 30
    // gained bytes must read as zero.
    heap.shift = 2;
    ASSERT_TRUE(MemGrow(&block, 50, MemZeroFill));
    EXPECT_TRUE(Aligned(block));
    EXPECT_EQ(MemSize(block), 50u);
    EXPECT_TRUE(HasPattern(block, 20));
    EXPECT_TRUE(AllBytes(static_cast<uint8_t*>(block) + 20, 0, 30));
    EXPECT_TRUE(heap.Inside(block, 50));
    MemFree(block);
}

TEST(MemShrink, KeepsTheBlockAndFollowsTheSizeRules) {
    struct Case {
        uint32_t newSize;
        bool result;
        uint32_t sizeAfter;
    };
    // 64 keeps the size, 65 would be growth, 0 is refused, and 10 trims the size while the first
    // 10 bytes stay in place.
    for (Case c :
         {Case{64, true, 64}, Case{65, false, 64}, Case{0, false, 64}, Case{10, true, 10}}) {
        SCOPED_TRACE(c.newSize);
        void* block = MemAlloc(0, 64);
        ASSERT_NE(block, nullptr);
        FillPattern(block, 64);
        EXPECT_EQ(MemShrink(block, c.newSize), c.result);
        EXPECT_EQ(MemSize(block), c.sizeAfter);
        EXPECT_TRUE(HasPattern(block, c.sizeAfter));
        MemFree(block);
    }
    EXPECT_FALSE(MemShrink(nullptr, 4));
}

TEST(MemGrow, NullPointerAllocatesWithTheFlags) {
    void* block = nullptr;
    ASSERT_TRUE(MemGrow(&block, 24, MemZeroFill | MemKindArray));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemSize(block), 24u);
    EXPECT_EQ(uint32_t(MemHeader(block)->flags), MemZeroFill | MemKindArray);
    EXPECT_TRUE(AllBytes(block, 0, 24));
    MemFree(block);
    // A null pointer-to-pointer is refused, unlike a pointer that holds null.
    EXPECT_FALSE(MemGrow(static_cast<void**>(nullptr), 24, 0));
}

TEST(MemGrow, SmallerSizeFailsAndEqualSizeSucceedsWithoutChange) {
    void* block = MemAlloc(0, 32);
    void* before = block;
    // MemGrow never shrinks a block, and an equal size counts as success without a move.
    EXPECT_FALSE(MemGrow(&block, 31, 0));
    EXPECT_TRUE(MemGrow(&block, 32, 0));
    EXPECT_EQ(block, before);
    EXPECT_EQ(MemSize(block), 32u);
    MemFree(block);
}

TEST(MemGrow, ZeroFillClearsTheGainedTailAndKeepsTheContents) {
    void* block = MemAlloc(0, 30);
    FillPattern(block, 30);
    // Dirty blocks around so a reused area would show non-zero bytes.
    ASSERT_TRUE(MemGrow(&block, 3000, MemZeroFill));
    EXPECT_EQ(MemSize(block), 3000u);
    EXPECT_TRUE(HasPattern(block, 30));
    EXPECT_TRUE(AllBytes(static_cast<uint8_t*>(block) + 30, 0, 2970));
    EXPECT_TRUE(Aligned(block));
    MemFree(block);
}

TEST(MemGrow, InPlaceEitherKeepsThePointerOrFailsLeavingTheBlockIntact) {
    for (uint32_t newSize : {9u, 17u, 64u, 100000u}) {
        SCOPED_TRACE(newSize);
        void* block = MemAlloc(0, 8);
        FillPattern(block, 8);
        void* before = block;
        // With MemInPlace the process heap may grant or refuse the growth. Both outcomes are
        // accepted, and neither may move the block.
        if (MemGrow(&block, newSize, MemInPlace)) {
            EXPECT_EQ(block, before);
            EXPECT_EQ(MemSize(block), newSize);
            std::memset(static_cast<uint8_t*>(block) + 8, 0xEE,
                        newSize - 8);  // the gained bytes are usable
        } else {
            EXPECT_EQ(block, before);
            EXPECT_EQ(MemSize(block), 8u);
        }
        EXPECT_TRUE(HasPattern(block, 8));
        MemFree(block);
    }
}

TEST(MemGrow, InPlaceGrantedByTheHeapKeepsThePointerAndZeroesTheTail) {
    TestHeap heap;
    // spare and grantInPlace make the TestHeap grant in-place growth. The 0xAB bytes past the
    // 8-byte user size stand for leftovers the heap does not clear, so any zeros there must come
    // from MemZeroFill.
    heap.spare = 256;
    heap.grantInPlace = true;
    void* block = MemAlloc(0, 8);
    FillPattern(block, 8);
    std::memset(static_cast<uint8_t*>(block) + 8, 0xAB, 100);  // stale bytes in the spare room
    void* before = block;
    ASSERT_TRUE(MemGrow(&block, 108, MemInPlace | MemZeroFill));
    EXPECT_EQ(block, before);
    EXPECT_EQ(MemSize(block), 108u);
    EXPECT_TRUE(HasPattern(block, 8));
    EXPECT_TRUE(AllBytes(static_cast<uint8_t*>(block) + 8, 0, 100));
    MemFree(block);
}

TEST(MemGrow, RefusedGrowthChangesNothing) {
    for (uint32_t flags : {0u, MemInPlace, MemZeroFill}) {
        SCOPED_TRACE(flags);
        TestHeap heap;
        void* block = MemAlloc(0, 16);
        FillPattern(block, 16);
        void* before = block;
        heap.failReAlloc = true;
        EXPECT_FALSE(MemGrow(&block, 4000, flags));
        // Every flag combination, MemInPlace included, asks the heap exactly once before giving
        // up.
        EXPECT_EQ(heap.reAllocCalls, 1);
        EXPECT_EQ(block, before);
        EXPECT_EQ(MemSize(block), 16u);
        EXPECT_TRUE(HasPattern(block, 16));
        MemFree(block);
    }
}

TEST(MemGrow, UntaggedPointersAreRefusedEverywhere) {
    // alignas(16) plus 32 keeps the foreign pointer aligned, so only the missing tag can reject
    // it. MemFree ignores it without calling the heap.
    alignas(16) uint8_t foreign[64] = {};
    void* p = foreign + 32;
    TestHeap heap;
    EXPECT_EQ(MemHeader(p), nullptr);
    EXPECT_EQ(MemSize(p), 0u);
    EXPECT_FALSE(MemShrink(p, 4));
    EXPECT_FALSE(MemGrow(&p, 128, 0));
    EXPECT_EQ(p, foreign + 32);
    MemFree(p);
    MemFree(nullptr);
    EXPECT_EQ(heap.freeCalls, 0);
    EXPECT_EQ(heap.reAllocCalls, 0);
    EXPECT_EQ(MemSize(nullptr), 0u);
}

TEST(MemoryStartup, MakesAHeapLockThatEveryOperationTakesAndShutdownRemovesIt) {
    ASSERT_TRUE(MemoryStartup());
    RecursiveLock* lock = GetHeapLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(MemSize(lock), sizeof(RecursiveLock));
    EXPECT_EQ(uint32_t(MemHeader(lock)->flags), MemKindObject);

    // Nested use: a thread holding the heap lock may allocate again.
    MemLock();
    EXPECT_TRUE(lock->HeldByCurrentThread());
    void* block = MemAlloc(0, 8);
    EXPECT_NE(block, nullptr);
    // The nested MemAlloc took and released the lock once more, so the count is back at the single
    // MemLock.
    EXPECT_EQ(lock->count.load(), 1u);

    // Another thread cannot take it while it is held.
    bool otherGotIt = true;
    // Lock(false) only tries the lock, so the other thread gets false instead of waiting for this
    // one.
    std::thread([&] { otherGotIt = lock->Lock(false); }).join();
    EXPECT_FALSE(otherGotIt);
    MemUnlock();
    EXPECT_EQ(lock->count.load(), 0u);
    MemFree(block);

    MemoryShutdown();
    EXPECT_EQ(GetHeapLock(), nullptr);
    MemLock();  // without a heap lock: nothing to take
    MemUnlock();
    void* later = MemAlloc(MemZeroFill, 4);  // the allocator sets its heap up again on first use
    EXPECT_NE(later, nullptr);
    MemFree(later);
}

}  // namespace
