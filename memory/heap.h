#pragma once
// The Heap interface: ten operations over one operating-system heap.
#include <cstdint>

class Heap {
public:
    // Called by Walk for each busy or free block; returning false stops the walk.
    using Visitor = bool (*)(void* data, uint32_t size, bool busy, void* user);

    virtual void* Create();                                                              // slot 0
    virtual bool Destroy();                                                              // slot 1
    virtual void* Alloc(uint32_t bytes);                                                 // slot 2
    virtual bool Free(void* raw);                                                        // slot 3
    virtual void* ReAllocInPlace(void* raw, uint32_t bytes);                             // slot 4
    virtual void* ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t alignment);  // slot 5
    virtual bool Validate();                                                             // slot 6
    virtual bool Compact();                                                              // slot 7
    virtual void Walk(Visitor visitor, void* user);                                      // slot 8
    virtual void MemoryStatus(uint32_t& total, uint32_t& available);                     // slot 9

    void* handle = nullptr;

protected:
    // Not virtual, which would take a slot: a Heap is never destroyed through a base pointer.
    ~Heap() = default;
};

// The heap the allocator uses: the process-wide instance unless one was installed with UseHeap.
Heap* GetHeap();
// Installs heap for the allocator (null restores the process-wide one); returns the previous one.
// Lets tests put a failing or recording heap between the allocator and the real one.
Heap* UseHeap(Heap* heap);
