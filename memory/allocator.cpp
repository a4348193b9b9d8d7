#include "memory/allocator.h"

#include <cstring>
#include <new>

#include "memory/heap.h"
#include "memory/mem_fill.h"
#include "platform/recursive_lock.h"

namespace {

constexpr char BlockTag[4] = {'V', 'X', 'm', 'm'};

RecursiveLock* heapLock = nullptr;

// The allocator works before MemoryStartup too (tests, static set-up): the heap is created on first
// use.
Heap* ReadyHeap() {
    Heap* heap = GetHeap();
    if (heap->handle == nullptr) heap->Create();
    return heap;
}

uint8_t* UserOf(BlockHeader* header) {
    return reinterpret_cast<uint8_t*>(header) + header->offset;
}

// Offset of the user block: the first aligned address at least 22 bytes above raw.
uint16_t UserOffset(const uint8_t* raw, uint32_t alignment) {
    uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t user = (start + 22 + alignment - 1) & ~uintptr_t(alignment - 1);
    return static_cast<uint16_t>(user - start);
}

// Writes offset and backOffset for the user block at raw + offset.
uint8_t* PlaceUserBlock(uint8_t* raw, uint16_t offset) {
    reinterpret_cast<BlockHeader*>(raw)->offset = offset;
    uint16_t backOffset = static_cast<uint16_t>(offset - 2);
    std::memcpy(raw + offset - 2, &backOffset, sizeof backOffset);
    return raw + offset;
}

}  // namespace

BlockHeader* MemHeader(const void* block) {
    if (block == nullptr) return nullptr;
    const uint8_t* user = static_cast<const uint8_t*>(block);
    uint16_t backOffset;
    std::memcpy(&backOffset, user - 2, sizeof backOffset);
    auto* header = reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(user) - 2 - backOffset);
    // The tag compared as one word.
    uint32_t tag;
    uint32_t expected;
    std::memcpy(&tag, header->tag, sizeof tag);
    std::memcpy(&expected, BlockTag, sizeof expected);
    return tag == expected ? header : nullptr;
}

void* MemAlloc(uint32_t flags, uint32_t size) {
    if (size == 0) return nullptr;
    const uint32_t room = MemHeaderRoom(MemAlignment);
    if (size > UINT32_MAX - room) return nullptr;
    flags &= ~0x80u;
    MemLock();
    auto* raw = static_cast<uint8_t*>(ReadyHeap()->Alloc(size + room));
    if (raw == nullptr) {
        MemUnlock();
        return nullptr;
    }
    auto* header = reinterpret_cast<BlockHeader*>(raw);
    header->zero = 0;
    uint8_t* user = PlaceUserBlock(raw, UserOffset(raw, MemAlignment));
    std::memcpy(header->tag, BlockTag, sizeof BlockTag);
    header->flags = static_cast<uint16_t>(flags);
    header->size = size;
    header->alignment = MemAlignment;
    if (flags & MemZeroFill) MemFill(user, 0, size);
    MemUnlock();
    return user;
}

void MemFree(void* block) {
    BlockHeader* header = MemHeader(block);
    if (header == nullptr) return;
    MemLock();
    GetHeap()->Free(header);
    MemUnlock();
}

uint32_t MemSize(const void* block) {
    BlockHeader* header = MemHeader(block);
    return header == nullptr ? 0 : header->size;
}

bool MemShrink(void* block, uint32_t newSize) {
    if (block == nullptr || newSize == 0) return false;
    BlockHeader* header = MemHeader(block);
    if (header == nullptr || newSize > header->size) return false;
    if (newSize == header->size) return true;
    MemLock();
    // The block holds at least newSize bytes whatever the heap answers.
    GetHeap()->ReAllocInPlace(header, MemHeaderRoom(header->alignment) + newSize);
    header->size = newSize;
    MemUnlock();
    return true;
}

bool MemGrow(void** block, uint32_t newSize, uint32_t flags) {
    if (block == nullptr) return false;
    if (*block == nullptr) {
        *block = MemAlloc(flags, newSize);
        return *block != nullptr;
    }
    BlockHeader* header = MemHeader(*block);
    if (header == nullptr || newSize < header->size) return false;
    if (newSize == header->size) return true;
    const uint32_t room = MemHeaderRoom(header->alignment);
    if (newSize > UINT32_MAX - room) return false;
    const uint32_t rawSize = room + newSize;
    MemLock();
    // In place the heap answers with the same block or none; otherwise the block may have moved
    // together with its header and backOffset.
    const bool mayMove = (flags & MemInPlace) == 0;
    auto* raw = static_cast<uint8_t*>(
        GetHeap()->ReAlloc(header, rawSize, mayMove, mayMove ? header->alignment : 0));
    if (raw == nullptr) {
        MemUnlock();
        return false;
    }
    header = reinterpret_cast<BlockHeader*>(raw);
    uint8_t* user = UserOf(header);
    // A heap that aligns the moved block differently leaves the contents off the alignment: move
    // them to the block's new aligned place (the raw slack leaves room for it).
    if (reinterpret_cast<uintptr_t>(user) % header->alignment != 0) {
        uint16_t offset = UserOffset(raw, header->alignment);
        std::memmove(raw + offset, user, header->size);
        user = PlaceUserBlock(raw, offset);
    }
    uint32_t oldSize = header->size;
    header->size = newSize;
    if (flags & MemZeroFill) MemFill(user + oldSize, 0, newSize - oldSize);
    MemUnlock();
    *block = user;
    return true;
}

void MemLock() {
    if (heapLock != nullptr) heapLock->Lock();
}

void MemUnlock() {
    if (heapLock != nullptr) heapLock->Unlock();
}

RecursiveLock* GetHeapLock() {
    return heapLock;
}

bool MemoryStartup() {
    if (GetHeap()->handle == nullptr) GetHeap()->Create();
    static_assert(alignof(RecursiveLock) <= MemAlignment,
                  "a block is aligned enough for the heap lock");
    void* block = MemAlloc(MemKindObject, sizeof(RecursiveLock));
    if (block != nullptr) {
        auto* lock = new (block) RecursiveLock;
        lock->Init();
        heapLock = lock;
    }
    return true;
}

void MemoryShutdown() {
    RecursiveLock* lock = heapLock;
    heapLock = nullptr;
    if (lock != nullptr) {
        lock->Destroy();
        lock->~RecursiveLock();
        MemFree(lock);
    }
    GetHeap()->Destroy();
}
