#include "platform/os_heap.h"

#include <windows.h>

void* OsHeapCreate() {
    return HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
}

bool OsHeapDestroy(void* heap) {
    return heap != nullptr && HeapDestroy(heap) != 0;
}

void* OsHeapAlloc(void* heap, uint32_t bytes) {
    return HeapAlloc(heap, HEAP_NO_SERIALIZE, bytes);
}

bool OsHeapFree(void* heap, void* raw) {
    return HeapFree(heap, HEAP_NO_SERIALIZE, raw) != 0;
}

void* OsHeapReAlloc(void* heap, void* raw, uint32_t bytes, bool inPlaceOnly) {
    DWORD flags = HEAP_NO_SERIALIZE | (inPlaceOnly ? HEAP_REALLOC_IN_PLACE_ONLY : 0);
    return HeapReAlloc(heap, flags, raw, bytes);
}

bool OsHeapValidate(void* heap) {
    return HeapValidate(heap, HEAP_NO_SERIALIZE, nullptr) != 0;
}

bool OsHeapCompact(void* heap) {
    return HeapCompact(heap, HEAP_NO_SERIALIZE) != 0;
}

void OsHeapWalk(void* heap, bool (*visitor)(void*, uint32_t, bool, void*), void* user) {
    PROCESS_HEAP_ENTRY entry;
    ZeroMemory(&entry, sizeof entry);
    while (HeapWalk(heap, &entry)) {
        bool keepGoing = true;
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            keepGoing = visitor(entry.lpData, entry.cbData, true, user);
        } else if (entry.wFlags == 0) {
            keepGoing = visitor(entry.lpData, entry.cbData, false, user);
        }
        if (!keepGoing) return;
    }
}

void OsMemoryStatus(uint32_t& total, uint32_t& available) {
    MEMORYSTATUSEX status;
    ZeroMemory(&status, sizeof status);
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    total = static_cast<uint32_t>(status.ullTotalVirtual);
    available = static_cast<uint32_t>(status.ullAvailVirtual);
}
