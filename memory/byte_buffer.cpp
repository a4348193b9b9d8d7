/*
 * Keeps a ByteBuffer's size and used counts in step with its allocator block: growth rejects
 * 32-bit overflow, resizing to zero frees the block, and Release frees only owned data.
 */
#include "memory/byte_buffer.h"

#include "memory/allocator.h"

void ByteBufferInit(ByteBuffer* buffer) {
    buffer->flags = ByteBufferOwnsData;
    buffer->data = nullptr;
    buffer->size = 0;
    buffer->used = 0;
}

void ByteBufferRelease(ByteBuffer* buffer) {
    if (buffer->flags & ByteBufferOwnsData) ByteBufferFree(buffer);
}

bool ByteBufferGrowBy(ByteBuffer* buffer, uint32_t n) {
    // Rejects a new size past UINT32_MAX, such as size 0xFFFFFFF0 plus n 0x20.
    if (n > UINT32_MAX - buffer->size) return false;
    bool ok = MemGrow(&buffer->data, buffer->size + n, 0);
    // On failure size stays as it was.
    if (ok) buffer->size += n;
    return ok;
}

bool ByteBufferResize(ByteBuffer* buffer, uint32_t n) {
    if (n == buffer->size) return true;
    if (n > buffer->size) return ByteBufferGrowBy(buffer, n - buffer->size);
    if (n == 0) {
        ByteBufferFree(buffer);
        return true;
    }
    if (!MemShrink(buffer->data, n)) return false;
    buffer->size = n;
    // Keeps used within the smaller size.
    if (buffer->used > n) buffer->used = n;
    return true;
}

void ByteBufferFree(ByteBuffer* buffer) {
    MemFree(buffer->data);
    buffer->data = nullptr;
    buffer->size = 0;
    buffer->used = 0;
}
