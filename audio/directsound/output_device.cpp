/*
 * Supplies the defaults for the optional device queries, and the lock that devices keeping their
 * rings in plain memory use to split a range where it wraps.
 */
#include "audio/directsound/output_device.h"

OutputDevice::~OutputDevice() = default;

RingBacklog OutputDevice::backlog(uint32_t) {
    return RingBacklog::Unknown;
}

uint32_t OutputDevice::delayFrames() {
    return 0;
}

LockStatus LockRingRange(uint8_t* data, uint32_t size, uint32_t offset, uint32_t bytes, bool entire,
                         LockedRange* range) {
    *range = LockedRange{};
    if (data == nullptr) return LockStatus::Failed;
    if (entire) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return LockStatus::Failed;
    uint32_t toEnd = size - offset;
    range->first = data + offset;
    range->firstBytes = bytes < toEnd ? bytes : toEnd;
    // With size 100, offset 90 and bytes 20, toEnd is 10, so first gets the 10 bytes at 90 and
    // second the other 10 at data.
    if (bytes > toEnd) {
        range->second = data;
        range->secondBytes = bytes - toEnd;
    }
    return LockStatus::Locked;
}
