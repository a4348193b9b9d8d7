/*
 * Tests three growable array templates: PtrArray of pointers, PlainArray of copied records and
 * ConstructedArray, which keeps a constructed element in every slot up to its capacity. Each test
 * grows an array through Append, InsertAt or EnsureCapacity, then checks that capacity moves in
 * whole steps, that element order holds and what the memory header of the storage block says. A
 * TestHeap, installed for its own lifetime, counts frees and can refuse allocation or growth, so
 * each failure path can be checked for leaving count, data and capacity alone. Tracked elements
 * log constructions and destructions into the shared events vector, which ConstructedArrayTest
 * clears first.
 */
#include "memory/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "memory/ptr_array.h"
#include "tests/memory/test_heap.h"

namespace {

// Gives each small integer a distinct pointer value; these pointers are only compared and never
// dereferenced, so arrays fill without real objects.
void* P(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

// Turns the first count elements back into integers, so a whole array can be compared with a
// vector in one expectation.
std::vector<uintptr_t> Contents(const PtrArray& array) {
    std::vector<uintptr_t> values;
    for (uint32_t i = 0; i < array.count; i++)
        values.push_back(reinterpret_cast<uintptr_t>(array[i]));
    return values;
}

// growStep is 32. The first Append allocates 32 slots, the append at index 32 grows to 64 and the
// one at index 64 grows to 96. The block then holds exactly 96 pointers, with no extra room.
TEST(PtrArray, GrowsFromNothingToOneStepThenOneStepAtATime) {
    PtrArray array;
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.growStep, 32u);
    EXPECT_EQ(ArrayCapacity(array), 0u);
    std::vector<uint32_t> capacities;
    for (uintptr_t i = 0; i < 65; i++) {
        // Append returns the new element's index, which is the count before the append.
        ASSERT_EQ(Append(array, P(i + 1)), static_cast<int32_t>(i));
        capacities.push_back(ArrayCapacity(array));
    }
    EXPECT_EQ(capacities[0], 32u);
    EXPECT_EQ(capacities[31], 32u);
    EXPECT_EQ(capacities[32], 64u);
    EXPECT_EQ(capacities[63], 64u);
    EXPECT_EQ(capacities[64], 96u);
    EXPECT_EQ(MemSize(array.data), 96 * sizeof(void*));
    EXPECT_EQ(MemHeader(array.data)->flags & MemKindArray, MemKindArray);
    for (uint32_t i = 0; i < 65; i++) EXPECT_EQ(array[i], P(i + 1));
}

// Every case starts from {1, 2, 3} in a 32-slot block. An index equal to count appends on insert
// but is refused on remove. An index above count is refused on insert. A refused call leaves the
// contents as they were.
TEST(PtrArray, InsertAtAndRemoveAtMoveTheElements) {
    struct Case {
        const char* name;
        bool insert;
        uint32_t index;
        bool result;
        std::vector<uintptr_t> after;
    };
    const Case cases[] = {
        {"insert at count appends", true, 3, true, {1, 2, 3, 9}},
        {"insert at 0 moves all up", true, 0, true, {9, 1, 2, 3}},
        {"insert in the middle", true, 1, true, {1, 9, 2, 3}},
        {"insert beyond count", true, 4, false, {1, 2, 3}},
        {"remove the last", false, 2, true, {1, 2}},
        {"remove index 0 moves the rest down", false, 0, true, {2, 3}},
        {"remove at count", false, 3, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtrArray array;
        for (uintptr_t v : {1, 2, 3}) Append(array, P(v));
        void* data = array.data;
        bool result = c.insert ? InsertAt(array, c.index, P(9)) : RemoveAt(array, c.index);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Contents(array), c.after);
        EXPECT_EQ(array.data, data);  // room for 32: nothing moves, and removal never shrinks
        EXPECT_EQ(ArrayCapacity(array), 32u);
    }
}

TEST(PtrArray, InsertAtIntoAFullArrayGrowsAndKeepsOrder) {
    PtrArray array;
    for (uintptr_t i = 0; i < 32; i++) Append(array, P(i));
    ASSERT_TRUE(InsertAt(array, 5, P(100)));
    EXPECT_EQ(ArrayCapacity(array), 64u);
    ASSERT_EQ(array.count, 33u);
    for (uint32_t i = 0; i < 33; i++) {
        uintptr_t expected = i < 5 ? i : i == 5 ? 100 : i - 1;
        EXPECT_EQ(array[i], P(expected)) << i;
    }
}

// With 32 elements the block is full, so each of the three calls needs a ReAlloc, which the heap
// refuses. Append reports -1 and the others report false.
TEST(PtrArray, FailedGrowthChangesNothing) {
    PtrArray array;
    for (uintptr_t i = 0; i < 32; i++) Append(array, P(i));
    void* data = array.data;
    TestHeap heap;
    heap.failReAlloc = true;
    EXPECT_EQ(Append(array, P(99)), -1);
    EXPECT_FALSE(InsertAt(array, 0, P(99)));
    EXPECT_FALSE(EnsureCapacity(array, 33));
    EXPECT_EQ(array.count, 32u);
    EXPECT_EQ(array.data, data);
    EXPECT_EQ(ArrayCapacity(array), 32u);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(array[i], P(i));

    // With allocation refused as well, an empty array's first Append fails and leaves it with null
    // data and zero count.
    PtrArray empty;
    heap.failAlloc = true;
    EXPECT_EQ(Append(empty, P(1)), -1);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.count, 0u);
}

// A 20-byte record keeps byte sizes easy to check: 512 slots take 10240 bytes.
struct Command {
    uint32_t words[5];
};
static_assert(sizeof(Command) == 20, "a 20-byte record");
using CommandArray = PlainArray<Command, 256>;

// The step is 256, so the 257th append lands at index 256 and capacity becomes 256 + 256. Element
// 255 keeps its value across the growth.
TEST(PlainArray, AppendingToAFullArrayGrowsByOneStep) {
    CommandArray array;
    for (uint32_t i = 0; i < 256; i++) Append(array, Command{{i, i, i, i, i}});
    EXPECT_EQ(ArrayCapacity(array), 256u);
    EXPECT_EQ(Append(array, Command{{7, 7, 7, 7, 7}}), 256);
    EXPECT_EQ(ArrayCapacity(array), 512u);
    EXPECT_EQ(MemSize(array.data), 512u * 20);
    EXPECT_EQ(array[255].words[4], 255u);
    EXPECT_EQ(array[256].words[0], 7u);
}

// Needs are rounded up to whole 256-slot steps: 257 takes two steps (512) and 700 takes three
// (768). Count stays 0 because only room is reserved.
TEST(PlainArray, EnsureCapacityRoundsUpToWholeSteps) {
    struct Case {
        uint32_t needed, capacity;
    };
    for (Case c : {Case{1, 256}, Case{256, 256}, Case{257, 512}, Case{700, 768}}) {
        CommandArray array;
        ASSERT_TRUE(EnsureCapacity(array, c.needed));
        EXPECT_EQ(ArrayCapacity(array), c.capacity) << c.needed;
        EXPECT_EQ(array.count, 0u);
    }
}

// Both moves overlap their source and still deliver every original value, as memmove does. Slots
// the move leaves behind keep their old values (2..4 after MoveUp, 11..13 after MoveDown). In both
// calls the pointer is the low end of the span: the source for MoveUp and the destination for
// MoveDown.
TEST(PlainArray, OverlappingMovesPreserveEveryElement) {
    PlainArray<uint32_t, 16> array;
    ASSERT_TRUE(EnsureCapacity(array, 16));
    for (uint32_t i = 0; i < 16; i++) array[i] = i;
    array.MoveUp(array.elements() + 2, 3, 10);  // 2..11 -> 5..14
    const uint32_t up[16] = {0, 1, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15};
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(array[i], up[i]) << i;
    for (uint32_t i = 0; i < 16; i++) array[i] = i;
    array.MoveDown(array.elements() + 1, 3, 10);  // 4..13 -> 1..10
    const uint32_t down[16] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 11, 12, 13, 14, 15};
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(array[i], down[i]) << i;
}

// An element that records its construction and destruction.
std::vector<int> events;  // +slot for construction, -slot - 1 for destruction

// Each construction takes the next slot number. Destruction logs -slot - 1, so slot 0 logs -1 and
// stays distinct from its construction entry 0. The alive marker catches destruction of a slot
// that was already destroyed or never constructed.
struct Tracked {
    Tracked() : slot(nextSlot++), alive(0x600D) { events.push_back(slot); }
    ~Tracked() {
        EXPECT_EQ(alive, 0x600D) << "destroyed twice or never constructed";
        alive = 0;
        events.push_back(-slot - 1);
    }
    static int nextSlot;
    int slot;
    int alive;
    void* owner = nullptr;
    uintptr_t payload = 0;
};
// Reset by the fixture, so slot numbers start at 0 in each test.
int Tracked::nextSlot = 0;

using TrackedArray = ConstructedArray<Tracked, 256>;

// Clears the shared log and the slot counter before each test, so expected numbers do not depend
// on test order.
class ConstructedArrayTest : public testing::Test {
protected:
    void SetUp() override {
        events.clear();
        Tracked::nextSlot = 0;
    }
};

// The first Append constructs all 256 slots of the first step, in index order, before the element
// is copied in. The local element took slot 0, so the array's slots log 1..256.
TEST_F(ConstructedArrayTest, GrowthConstructsNewSlotsInIndexOrder) {
    TrackedArray array;
    Tracked element;
    events.clear();
    EXPECT_EQ(Append(array, element), 0);
    ASSERT_EQ(events.size(), 256u);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(events[i], i + 1);  // the local element took slot number 0
    EXPECT_EQ(array.Capacity(), 256u);
    // Data is aligned for Element even though the heap header sits in front of it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data) % alignof(TrackedArray::Element), 0u);
    // The header lies Prefix bytes below data, so data is not the start of the heap block.
    EXPECT_EQ(
        MemHeader(static_cast<uint8_t*>(array.data) - TrackedArray::Prefix)->flags & MemKindArray,
        MemKindArray);
    array.count = 0;  // the appended raw copy is not a second owner of anything
}

// EnsureCapacity constructs slots 0..255 before count is set to 3. destroy then destroys all 256,
// not only the counted 3, from the top down: events[0] is -256 (slot 255) and the last entry is -1
// (slot 0).
TEST_F(ConstructedArrayTest, DestructionDestroysEveryConstructedSlotLastFirstThenFreesOneBlock) {
    TestHeap heap;
    auto* array = NewObject<TrackedArray>();
    ASSERT_NE(array, nullptr);
    ASSERT_TRUE(EnsureCapacity(*array, 3));
    array->count = 3;
    events.clear();
    int freesBefore = heap.freeCalls;
    array->destroy(DestroyAndFree);
    ASSERT_EQ(events.size(), 256u);
    for (int i = 0; i < 256; i++) EXPECT_EQ(events[i], -(255 - i) - 1) << i;
    EXPECT_EQ(heap.freeCalls - freesBefore, 2);  // the storage block and the array object
}

// With a step of 4, EnsureCapacity(8) constructs slots 0..7. Shrink(5) destroys 7, 6 and 5 top
// first and clamps count from 6 to 5. Shrink refuses 0 and any size above the current capacity.
// Growing back adds one step, to 9, and constructs fresh slot numbers 8..11.
TEST_F(ConstructedArrayTest, ShrinkDestroysTheTopSlotsDownToTheNewCapacity) {
    ConstructedArray<Tracked, 4> array;
    ASSERT_TRUE(EnsureCapacity(array, 8));
    array.count = 6;
    events.clear();
    ASSERT_TRUE(array.Shrink(5));
    EXPECT_EQ(events, (std::vector<int>{-8, -7, -6}));
    EXPECT_EQ(array.Capacity(), 5u);
    EXPECT_EQ(array.count, 5u);
    EXPECT_FALSE(array.Shrink(0));
    EXPECT_FALSE(array.Shrink(6));
    events.clear();
    ASSERT_TRUE(
        EnsureCapacity(array, 6));  // one more step on top of 5: slots 5..8 are constructed anew
    EXPECT_EQ(events, (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(array.Capacity(), 9u);
}

// The log is cleared after the local element is built, so it records only what the array does. A
// refused ReAlloc must construct nothing before Append fails.
TEST_F(ConstructedArrayTest, FailedGrowthConstructsNothingAndChangesNothing) {
    ConstructedArray<Tracked, 4> array;
    ASSERT_TRUE(EnsureCapacity(array, 4));
    array.count = 4;
    void* data = array.data;
    TestHeap heap;
    heap.failReAlloc = true;
    events.clear();
    Tracked element;
    events.clear();
    EXPECT_EQ(Append(array, element), -1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(array.data, data);
    EXPECT_EQ(array.count, 4u);
    EXPECT_EQ(array.Capacity(), 4u);
    // Cleared like the growth test's raw copy, so the array does not destroy the same element
    // value through the copy.
    array.count = 0;
}

}  // namespace
