#include "memory/heap.h"

#include "platform/os_heap.h"

void* Heap::Create() {
    handle = OsHeapCreate();
    return handle;
}

bool Heap::Destroy() {
    bool ok = OsHeapDestroy(handle);
    handle = nullptr;
    return ok;
}

void* Heap::Alloc(uint32_t bytes) {
    return OsHeapAlloc(handle, bytes);
}

bool Heap::Free(void* raw) {
    return OsHeapFree(handle, raw);
}

void* Heap::ReAllocInPlace(void* raw, uint32_t bytes) {
    return OsHeapReAlloc(handle, raw, bytes, true);
}

void* Heap::ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t /*alignment*/) {
    void* result = OsHeapReAlloc(handle, raw, bytes, !mayMove);
    if (result == nullptr || (!mayMove && result != raw)) return nullptr;
    return result;
}

bool Heap::Validate() {
    return OsHeapValidate(handle);
}

bool Heap::Compact() {
    return OsHeapCompact(handle);
}

void Heap::Walk(Visitor visitor, void* user) {
    OsHeapWalk(handle, visitor, user);
}

void Heap::MemoryStatus(uint32_t& total, uint32_t& available) {
    OsMemoryStatus(total, available);
}

namespace {
// The interface as it is, made destructible for static storage.
class ProcessHeap final : public Heap {};
ProcessHeap processHeap;
Heap* installedHeap = nullptr;
}  // namespace

Heap* GetHeap() {
    return installedHeap != nullptr ? installedHeap : &processHeap;
}

Heap* UseHeap(Heap* heap) {
    Heap* previous = GetHeap();
    installedHeap = heap;
    return previous;
}
