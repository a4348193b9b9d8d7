#pragma once

#include <cstdint>

#include "memory/heap.h"

// Installed in front of the allocator's heap while it exists; refuses new blocks (refuseAlloc, or
// those larger than refuseOver bytes) or growth of existing ones (refuseGrowth) when told to,
// forwards everything else, and counts the blocks it handed out and has not had back.
class RefusingHeap final : public Heap {
public:
    RefusingHeap() {
        inner_ = GetHeap();
        if (inner_->handle == nullptr) inner_->Create();
        handle = inner_->handle;
        previous_ = UseHeap(this);
    }
    ~RefusingHeap() { UseHeap(previous_); }
    RefusingHeap(const RefusingHeap&) = delete;
    RefusingHeap& operator=(const RefusingHeap&) = delete;

    void* Create() override { return handle; }
    bool Destroy() override { return true; }
    void* Alloc(uint32_t bytes) override {
        if (refuseAlloc || bytes > refuseOver) return nullptr;
        void* raw = inner_->Alloc(bytes);
        if (raw != nullptr) ++live;
        return raw;
    }
    bool Free(void* raw) override {
        bool freed = inner_->Free(raw);
        if (freed) --live;
        return freed;
    }
    void* ReAllocInPlace(void* raw, uint32_t bytes) override {
        return refuseGrowth ? nullptr : inner_->ReAllocInPlace(raw, bytes);
    }
    void* ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t alignment) override {
        return refuseGrowth ? nullptr : inner_->ReAlloc(raw, bytes, mayMove, alignment);
    }
    bool Validate() override { return inner_->Validate(); }
    bool Compact() override { return inner_->Compact(); }
    void Walk(Visitor visitor, void* user) override { inner_->Walk(visitor, user); }
    void MemoryStatus(uint32_t& total, uint32_t& available) override {
        inner_->MemoryStatus(total, available);
    }

    bool refuseAlloc = false;
    uint32_t refuseOver = UINT32_MAX;
    bool refuseGrowth = false;
    int live = 0;  // blocks allocated through this heap, less those freed through it

private:
    Heap* inner_;
    Heap* previous_;
};
