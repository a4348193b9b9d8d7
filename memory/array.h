#pragma once
// Growable arrays of fixed-size elements. Storage is one allocator block that grows in whole
// multiples of growStep; the capacity is derived from the block (plain elements) or from the
// count of constructed slots kept in front of the elements (constructed elements).
#include <cstdint>
#include <cstring>
#include <new>

#include "memory/allocator.h"
#include "memory/object.h"

class Array {
public:
    virtual ~Array();                                                   // slot 0
    virtual uint32_t Capacity();                                        // slot 1
    virtual bool Shrink(uint32_t n);                                    // slot 2
    virtual bool Grow(uint32_t n);                                      // slot 3
    virtual void CopyElements(void* dst, const void* src, uint32_t n);  // slot 4
    virtual void MoveUp(void* p, uint32_t distance, uint32_t n);        // slot 5
    virtual void MoveDown(void* p, uint32_t distance, uint32_t n);      // slot 6

    // Destroys the array; DestroyAndFree also frees the array object itself.
    void destroy(uint32_t flags) { DestroyObject(this, flags); }
    static void operator delete(void* block) { MemFree(block); }

    void* data = nullptr;    // first element, or null without storage
    uint32_t count = 0;      // elements in use
    uint32_t growStep;       // growth granularity in elements, a power of two
    uint32_t growFlags = 0;  // flags for MemGrow

protected:
    explicit Array(uint32_t step) : growStep(step) {}
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
};

// Capacity in elements; 0 without storage.
uint32_t ArrayCapacity(Array& array);
// Grows the storage, in whole grow steps, until it holds needed elements.
bool EnsureCapacity(Array& array, uint32_t needed);
// Element-size-generic forms of Append, InsertAt and RemoveAt.
int32_t ArrayAppend(Array& array, const void* element, uint32_t elementSize);
bool ArrayInsertAt(Array& array, uint32_t index, const void* element, uint32_t elementSize);
bool ArrayRemoveAt(Array& array, uint32_t index, uint32_t elementSize);

// Base of the arrays of plain-byte elements. The storage is freed by the concrete class's
// destructor (ReleaseStorage), before this one installs the base's interface table for its part:
// with nothing called behind that table, a program needs neither the table nor the base's slots.
class PlainArrayBase : public Array {
public:
    ~PlainArrayBase() override = default;

protected:
    using Array::Array;
    // Frees the storage; data null and count 0 afterwards.
    void ReleaseStorage();
    // Static, so that the typed overrides can pass the array and their arguments in registers
    // (a 32-bit build passes a member function's arguments on the stack).
    static uint32_t PlainCapacity(PlainArrayBase& array, uint32_t elementSize);
    static bool PlainShrink(PlainArrayBase& array, uint32_t n, uint32_t elementSize);
    static bool PlainGrow(PlainArrayBase& array, uint32_t n, uint32_t elementSize);
};

// Base of the arrays whose elements are constructed and destroyed with their slots. The block
// starts with the 32-bit count of constructed slots; the elements follow ConstructedPrefix bytes
// in.
class ConstructedArrayBase : public Array {
public:
    ~ConstructedArrayBase() override;

protected:
    using Array::Array;
    static uint32_t* CountField(void* data, uint32_t prefix) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data) - prefix);
    }
};

// Shared element moves: raw byte copies, top down (MoveUp) or bottom up (MoveDown).
void ArrayCopyElements(void* dst, const void* src, uint32_t n, uint32_t elementSize);
void ArrayMoveUp(void* p, uint32_t distance, uint32_t n, uint32_t elementSize);
void ArrayMoveDown(void* p, uint32_t distance, uint32_t n, uint32_t elementSize);

// Array of plain elements of type T.
template <class T, uint32_t GrowStep>
class PlainArray : public PlainArrayBase {
    static_assert(GrowStep != 0 && (GrowStep & (GrowStep - 1)) == 0, "grow step is a power of two");

public:
    using Element = T;
    PlainArray() : PlainArrayBase(GrowStep) {}
    ~PlainArray() override { ReleaseStorage(); }

    uint32_t Capacity() override { return PlainCapacity(*this, sizeof(T)); }
    bool Shrink(uint32_t n) override { return PlainShrink(*this, n, sizeof(T)); }
    bool Grow(uint32_t n) override { return PlainGrow(*this, n, sizeof(T)); }
    void CopyElements(void* dst, const void* src, uint32_t n) override {
        ArrayCopyElements(dst, src, n, sizeof(T));
    }
    void MoveUp(void* p, uint32_t distance, uint32_t n) override {
        ArrayMoveUp(p, distance, n, sizeof(T));
    }
    void MoveDown(void* p, uint32_t distance, uint32_t n) override {
        ArrayMoveDown(p, distance, n, sizeof(T));
    }

    T* elements() const { return static_cast<T*>(data); }
    T& operator[](uint32_t index) const { return elements()[index]; }
};

// Array of elements of type T that are constructed when their slot is created and destroyed, last
// first, when the slot goes away. Copies and moves are raw byte copies; T must tolerate them.
template <class T, uint32_t GrowStep>
class ConstructedArray : public ConstructedArrayBase {
    static_assert(GrowStep != 0 && (GrowStep & (GrowStep - 1)) == 0, "grow step is a power of two");
    static_assert(alignof(T) <= MemAlignment,
                  "the memory manager's blocks are aligned enough for T");

public:
    using Element = T;
    // Bytes in front of the elements: the constructed count, padded to the element alignment.
    static constexpr uint32_t Prefix = alignof(T) > sizeof(uint32_t) ? alignof(T)
                                                                     : sizeof(uint32_t);

    ConstructedArray() : ConstructedArrayBase(GrowStep) {}
    ~ConstructedArray() override {
        if (data == nullptr) return;
        DestroySlots(*CountField(data, Prefix), 0);
        MemFree(CountField(data, Prefix));
        data = nullptr;
        count = 0;
    }

    uint32_t Capacity() override { return *CountField(data, Prefix); }

    bool Shrink(uint32_t n) override {
        if (data == nullptr || n == 0) return false;
        uint32_t* constructed = CountField(data, Prefix);
        if (n > *constructed) return false;
        DestroySlots(*constructed, n);
        *constructed = n;  // the slots from n up are gone whatever the heap answers
        if (count > n) count = n;
        return MemShrink(constructed, n * sizeof(T) + Prefix);
    }

    bool Grow(uint32_t n) override {
        if (n > (UINT32_MAX - Prefix) / sizeof(T)) return false;
        void* block = data == nullptr ? nullptr : CountField(data, Prefix);
        bool fresh = block == nullptr;
        if (!MemGrow(&block, n * sizeof(T) + Prefix, growFlags | MemKindArray)) return false;
        uint32_t* constructed = static_cast<uint32_t*>(block);
        if (fresh) *constructed = 0;
        T* slots = reinterpret_cast<T*>(static_cast<uint8_t*>(block) + Prefix);
        for (uint32_t i = *constructed; i < n; i++) new (&slots[i]) T();
        if (n > *constructed) *constructed = n;
        data = slots;
        return true;
    }

    void CopyElements(void* dst, const void* src, uint32_t n) override {
        ArrayCopyElements(dst, src, n, sizeof(T));
    }
    void MoveUp(void* p, uint32_t distance, uint32_t n) override {
        ArrayMoveUp(p, distance, n, sizeof(T));
    }
    void MoveDown(void* p, uint32_t distance, uint32_t n) override {
        ArrayMoveDown(p, distance, n, sizeof(T));
    }

    T* elements() const { return static_cast<T*>(data); }
    T& operator[](uint32_t index) const { return elements()[index]; }

private:
    // Destroys slots from - 1 down to to.
    void DestroySlots(uint32_t from, uint32_t to) {
        for (uint32_t i = from; i > to; i--) elements()[i - 1].~T();
    }
};

// Typed helpers over any of the arrays above.
template <class A>
int32_t Append(A& array, const typename A::Element& element) {
    return ArrayAppend(array, &element, sizeof(typename A::Element));
}
template <class A>
bool InsertAt(A& array, uint32_t index, const typename A::Element& element) {
    return ArrayInsertAt(array, index, &element, sizeof(typename A::Element));
}
template <class A>
bool RemoveAt(A& array, uint32_t index) {
    return ArrayRemoveAt(array, index, sizeof(typename A::Element));
}
