#include "platform/os_heap.h"

#include <windows.h>

#include <cstddef>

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
    // The record as 32-bit words, zeroed but for its length: as a local of its own type, whose
    // 64-bit fields want 8-byte alignment, it would have the 32-bit program realign its stack. The
    // fields' low halves are their first words.
    DWORD record[sizeof(MEMORYSTATUSEX) / sizeof(DWORD)] = {sizeof(MEMORYSTATUSEX)};
    GlobalMemoryStatusEx(reinterpret_cast<MEMORYSTATUSEX*>(record));
    total = record[offsetof(MEMORYSTATUSEX, ullTotalVirtual) / sizeof(DWORD)];
    available = record[offsetof(MEMORYSTATUSEX, ullAvailVirtual) / sizeof(DWORD)];
}
