/*
 * Carries out the array operations shared by every element type. The generic helpers check bounds
 * and capacity, then work through the virtual Capacity, Grow, CopyElements, MoveUp and MoveDown
 * slots that the typed templates override. EnsureCapacity adds capacity in whole grow steps, and
 * elements shift as raw byte runs. The plain base's capacity is its allocator block size divided
 * by the element size.
 */
#include "memory/array.h"

#include <cstring>

Array::~Array() = default;
// The base slots report no capacity and refuse to resize; only the typed subclasses do real work.
uint32_t Array::Capacity() {
    return 0;
}
bool Array::Shrink(uint32_t) {
    return false;
}
bool Array::Grow(uint32_t) {
    return false;
}
void Array::CopyElements(void*, const void*, uint32_t) {}
void Array::MoveUp(void*, uint32_t, uint32_t) {}
void Array::MoveDown(void*, uint32_t, uint32_t) {}

uint32_t ArrayCapacity(Array& array) {
    // Checked before the virtual call, because the constructed form reads its count in front of
    // data, which null storage does not have.
    return array.data == nullptr ? 0 : array.Capacity();
}

bool EnsureCapacity(Array& array, uint32_t needed) {
    uint32_t capacity = ArrayCapacity(array);
    if (capacity >= needed) return true;
    // Rounds the shortfall up to whole steps: capacity 5, needed 6 and step 4 give extra (1+3)&~3
    // = 4, so Grow(9).
    uint32_t extra = (needed - capacity + array.growStep - 1) & ~(array.growStep - 1);
    if (extra > UINT32_MAX - capacity) return false;
    return array.Grow(capacity + extra);
}

int32_t ArrayAppend(Array& array, const void* element, uint32_t elementSize) {
    // The cap keeps the returned index within int32_t, where -1 means failure.
    if (array.count >= static_cast<uint32_t>(INT32_MAX)) return -1;
    if (!EnsureCapacity(array, array.count + 1)) return -1;
    uint32_t index = array.count;
    array.CopyElements(static_cast<uint8_t*>(array.data) + index * elementSize, element, 1);
    array.count++;
    return static_cast<int32_t>(index);
}

bool ArrayInsertAt(Array& array, uint32_t index, const void* element, uint32_t elementSize) {
    if (index > array.count) return false;
    if (!EnsureCapacity(array, array.count + 1)) return false;
    uint8_t* at = static_cast<uint8_t*>(array.data) + index * elementSize;
    array.MoveUp(at, 1, array.count - index);
    array.count++;
    array.CopyElements(at, element, 1);
    return true;
}

bool ArrayRemoveAt(Array& array, uint32_t index, uint32_t elementSize) {
    if (index >= array.count) return false;
    uint8_t* at = static_cast<uint8_t*>(array.data) + index * elementSize;
    // The vacated last slot is not destroyed; constructed slots only go away through Shrink or the
    // array's destructor.
    array.MoveDown(at, 1, array.count - index - 1);
    array.count--;
    return true;
}

void ArrayCopyElements(void* dst, const void* src, uint32_t n, uint32_t elementSize) {
    // memmove, because the moves pass overlapping runs; n of 0 skips the call.
    if (n != 0) std::memmove(dst, src, size_t(n) * elementSize);
}

// Element by element, top down (MoveUp) or bottom up (MoveDown), each element is read before the
// move overwrites it: the same bytes as one overlapping copy of the whole run.
void ArrayMoveUp(void* p, uint32_t distance, uint32_t n, uint32_t elementSize) {
    auto* base = static_cast<uint8_t*>(p);
    ArrayCopyElements(base + size_t(distance) * elementSize, base, n, elementSize);
}

void ArrayMoveDown(void* p, uint32_t distance, uint32_t n, uint32_t elementSize) {
    auto* base = static_cast<uint8_t*>(p);
    ArrayCopyElements(base, base + size_t(distance) * elementSize, n, elementSize);
}

void PlainArrayBase::ReleaseStorage() {
    MemFree(data);
    data = nullptr;
    count = 0;
}

uint32_t PlainArrayBase::PlainCapacity(PlainArrayBase& array, uint32_t elementSize) {
    return MemSize(array.data) / elementSize;
}

bool PlainArrayBase::PlainShrink(PlainArrayBase& array, uint32_t n, uint32_t elementSize) {
    // Refuses any element count whose byte size would overflow 32 bits.
    if (n > UINT32_MAX / elementSize) return false;
    if (!MemShrink(array.data, n * elementSize)) return false;
    if (array.count > n) array.count = n;  // elements beyond the storage are gone
    return true;
}

bool PlainArrayBase::PlainGrow(PlainArrayBase& array, uint32_t n, uint32_t elementSize) {
    if (n > UINT32_MAX / elementSize) return false;
    return MemGrow(&array.data, n * elementSize, array.growFlags | MemKindArray);
}

// Element destruction and the release of the block are done by the concrete class, which knows
// the element type; by the time this runs data is null.
ConstructedArrayBase::~ConstructedArrayBase() {
    data = nullptr;
    count = 0;
}
