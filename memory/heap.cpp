#include "memory/heap.h"

#include <new>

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
// Zero-filled static storage for the process-wide heap, which GetHeap's first call constructs (its
// operation table) in place: a constructed static object would need initialised data in the image.
union ProcessHeapStorage {
    constexpr ProcessHeapStorage() : unset() {}
    char unset;
    ProcessHeap heap;
} processHeapStorage;
// The heap in use; null until the first GetHeap.
Heap* installedHeap = nullptr;
}  // namespace

Heap* GetHeap() {
    if (installedHeap == nullptr) installedHeap = new (&processHeapStorage.heap) ProcessHeap;
    return installedHeap;
}

Heap* UseHeap(Heap* heap) {
    Heap* previous = GetHeap();
    installedHeap = heap != nullptr ? heap : &processHeapStorage.heap;
    return previous;
}
