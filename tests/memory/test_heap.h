#pragma once
// A Heap for tests: installed in front of the process heap, it forwards every call to it, counts
// the calls and can be told to refuse allocations and growth.
#include <cstdint>

#include "memory/heap.h"

class TestHeap final : public Heap {
public:
    TestHeap() : real_(UseHeap(this)) { handle = real_->handle; }
    ~TestHeap() { UseHeap(nullptr); }

    void* Create() override { return handle = real_->Create(); }
    bool Destroy() override { return real_->Destroy(); }
    void* Alloc(uint32_t bytes) override {
        allocCalls++;
        lastAllocBytes = bytes;
        return failAlloc ? nullptr : real_->Alloc(bytes + spare);
    }
    bool Free(void* raw) override {
        freeCalls++;
        return real_->Free(raw);
    }
    void* ReAllocInPlace(void* raw, uint32_t bytes) override {
        return real_->ReAllocInPlace(raw, bytes);
    }
    void* ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t alignment) override {
        reAllocCalls++;
        if (failReAlloc) return nullptr;
        if (!mayMove && grantInPlace) return raw;  // pretend the heap extended the block in place
        return real_->ReAlloc(raw, bytes, mayMove, alignment);
    }

    bool failAlloc = false;
    bool failReAlloc = false;
    bool grantInPlace = false;  // safe for growth within spare
    uint32_t spare = 0;         // extra bytes behind every block allocated
    int allocCalls = 0;
    int freeCalls = 0;
    int reAllocCalls = 0;
    uint32_t lastAllocBytes = 0;

private:
    Heap* real_;
};
