#pragma once
// Tagged block allocator on the private heap. Every dynamic block of the system comes from here.
#include <cstdint>

// Allocation flags (16-bit). Only MemZeroFill and MemInPlace change behaviour; the rest is
// recorded.
constexpr uint32_t MemZeroFill =
    0x01;  // zero the new block (MemAlloc) or the newly gained tail (MemGrow)
constexpr uint32_t MemInPlace = 0x08;     // MemGrow must not move the block; it fails instead
constexpr uint32_t MemKindObject = 0x10;  // every allocation of an object
constexpr uint32_t MemKindArray = 0x70;   // ORed by every array into the flags of its storage

// The record in front of every user block. Behind the zero word follow 0 or more gap bytes and the
// 16-bit backOffset, which stands immediately in front of the user block. Packed: the raw block a
// heap returns need not be aligned (read fields by value).
struct __attribute__((packed)) BlockHeader {
    char tag[4];         // "VXmm"
    uint16_t offset;     // distance from the header start to the user block
    uint16_t flags;      // flags of the first allocation, bit 7 cleared
    uint32_t size;       // user size in bytes
    uint32_t alignment;  // user block alignment: 4 on 32-bit builds, 16 on 64-bit builds
    uint32_t zero;       // 0
};
static_assert(sizeof(BlockHeader) == 20, "the header fields take 20 bytes");

// Alignment of every user block; 4 on the 32-bit build, 16 where objects need it (64-bit).
constexpr uint32_t MemAlignment = sizeof(void*) == 4 ? 4 : 16;
// Bytes a raw block takes beyond its user size: 20 header bytes, 2 of backOffset, alignment slack.
constexpr uint32_t MemHeaderRoom(uint32_t alignment) {
    return (alignment + 22) & ~1u;
}

// Returns a block of size bytes aligned to MemAlignment, or null (also for size 0).
void* MemAlloc(uint32_t flags, uint32_t size);
// Frees a block; null and blocks without the tag are ignored.
void MemFree(void* block);
// Reduces the user size without moving the block. False for null, 0 or a larger size.
bool MemShrink(void* block, uint32_t newSize);
// Enlarges *block (or allocates when *block is null), updating *block when it moves.
// A failure leaves block, contents and *block unchanged.
bool MemGrow(void** block, uint32_t newSize, uint32_t flags);
// Typed convenience over MemGrow for callers that keep typed pointers.
template <class T>
bool MemGrow(T** block, uint32_t newSize, uint32_t flags) {
    void* p = *block;
    bool ok = MemGrow(&p, newSize, flags);
    if (ok) *block = static_cast<T*>(p);
    return ok;
}
// User size of a block; 0 for null or a block without the tag.
uint32_t MemSize(const void* block);
// The header in front of a block, or null when the tag is missing.
BlockHeader* MemHeader(const void* block);

// Take (waiting) and release the heap lock; both do nothing while there is no heap lock.
void MemLock();
void MemUnlock();

// Creates the private heap and the heap lock; runs first of all in the process. Returns true.
bool MemoryStartup();
// Releases the heap lock and destroys the private heap; runs last of all.
void MemoryShutdown();

class RecursiveLock;
// The heap lock, or null before MemoryStartup and after MemoryShutdown.
RecursiveLock* GetHeapLock();
