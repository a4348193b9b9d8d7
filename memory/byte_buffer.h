#pragma once
// An owned, resizable byte buffer whose data is a block of the allocator.
#include <cstdint>

constexpr uint32_t ByteBufferOwnsData = 0x1;

struct ByteBuffer {
    uint32_t flags;  // ByteBufferOwnsData: the buffer frees its data
    uint8_t* data;   // allocator block or null
    uint32_t size;   // bytes allocated
    uint32_t used;   // bytes in use; never more than size after a shrink
};

void ByteBufferInit(ByteBuffer* buffer);
void ByteBufferRelease(ByteBuffer* buffer);
bool ByteBufferGrowBy(ByteBuffer* buffer, uint32_t n);
bool ByteBufferResize(ByteBuffer* buffer, uint32_t n);
void ByteBufferFree(ByteBuffer* buffer);
