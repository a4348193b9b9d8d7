#include "platform/os_heap.h"

#include <malloc.h>
#include <sys/sysinfo.h>

#include <cstdlib>

// The C library heap stands in for a private heap: it has no in-place realloc, so an in-place
// resize succeeds while the block's usable size holds the new size, and fails beyond it.
namespace {
int heapToken;
}

void* OsHeapCreate() {
    return &heapToken;
}

bool OsHeapDestroy(void* heap) {
    return heap != nullptr;
}

void* OsHeapAlloc(void*, uint32_t bytes) {
    return std::malloc(bytes);
}

bool OsHeapFree(void*, void* raw) {
    std::free(raw);
    return true;
}

void* OsHeapReAlloc(void*, void* raw, uint32_t bytes, bool inPlaceOnly) {
    if (inPlaceOnly) return bytes <= malloc_usable_size(raw) ? raw : nullptr;
    return std::realloc(raw, bytes);
}

bool OsHeapValidate(void*) {
    return true;
}

bool OsHeapCompact(void*) {
    malloc_trim(0);
    return true;
}

// The C library heap cannot be walked: there is nothing to report.
void OsHeapWalk(void*, bool (*)(void*, uint32_t, bool, void*), void*) {}

void OsMemoryStatus(uint32_t& total, uint32_t& available) {
    struct sysinfo info {};
    sysinfo(&info);
    total = static_cast<uint32_t>(uint64_t(info.totalram) * info.mem_unit);
    available = static_cast<uint32_t>(uint64_t(info.freeram) * info.mem_unit);
}
