/*
 * Stands in for a sound output device. Each call records what was asked in fields tests read, fail
 * flags make chosen calls fail, and buffers are real MemAlloc memory, so locks return writable
 * ranges. Play positions move only through advance, which moves every live buffer and signals the
 * event for the notification offsets the left buffer passes. createBuffer refuses a slot that
 * still has data until releaseBuffer frees it; the destructor frees what remains.
 */
#include "tests/support/virtual_output_device.h"

#include "audio/directsound/notification_pass.h"
#include "memory/allocator.h"
#include "memory/mem_fill.h"

VirtualOutputDevice::VirtualOutputDevice() = default;

VirtualOutputDevice::~VirtualOutputDevice() {
    for (Buffer& buffer : buffers) MemFree(buffer.data);
}

bool VirtualOutputDevice::create(void* cooperativeWindow) {
    window = cooperativeWindow;
    // The window is kept even when creation is made to fail.
    created = !failCreate;
    return created;
}

bool VirtualOutputDevice::createEvent() {
    eventCreated = !failEvent;
    return eventCreated;
}

void VirtualOutputDevice::waitEvent() {
    ++eventWaits;
    event_.wait();
}

void VirtualOutputDevice::signalEvent() {
    ++eventSignals;
    event_.signal();
}

bool VirtualOutputDevice::startPrimary(const OutputFormat& format) {
    // failPrimaryFormat fails before the format is recorded and failPrimaryPlay after it, so tests
    // can tell the two apart.
    if (failPrimaryFormat) return false;
    primaryFormat = format;
    if (failPrimaryPlay) return false;
    primaryPlaying = true;
    return true;
}

void VirtualOutputDevice::stopPrimary() {
    primaryPlaying = false;
    ++primaryStops;
}

bool VirtualOutputDevice::createBuffer(uint32_t index, const OutputFormat& format, uint32_t bytes) {
    Buffer& buffer = buffers[index];
    // Zero bytes or a slot already holding data are refused; created counts successes only.
    if (buffer.failCreate || buffer.data != nullptr || bytes == 0) return false;
    buffer.data = static_cast<uint8_t*>(MemAlloc(MemKindArray, bytes));
    if (buffer.data == nullptr) return false;
    // Fresh device memory holds no particular value; a recognisable one shows what was not filled.
    MemFill(buffer.data, 0xA5, bytes);
    buffer.bytes = bytes;
    buffer.format = format;
    buffer.playing = false;
    buffer.playPosition = 0;
    // Unset shows that no volume or pan call has come since creation.
    buffer.volume = Unset;
    buffer.pan = Unset;
    buffer.frequency = 0;
    ++buffer.created;
    return true;
}

bool VirtualOutputDevice::hasBuffer(uint32_t index) {
    return buffers[index].data != nullptr;
}

void VirtualOutputDevice::releaseBuffer(uint32_t index) {
    Buffer& buffer = buffers[index];
    if (buffer.data == nullptr) return;
    MemFree(buffer.data);
    buffer.data = nullptr;
    buffer.playing = false;
    ++buffer.released;
}

void VirtualOutputDevice::setVolume(uint32_t index, int32_t volume) {
    buffers[index].volume = volume;
}
void VirtualOutputDevice::setFrequency(uint32_t index, uint32_t rate) {
    buffers[index].frequency = rate;
}
void VirtualOutputDevice::setPan(uint32_t index, int32_t pan) {
    buffers[index].pan = pan;
}

bool VirtualOutputDevice::setNotifications(uint32_t first, uint32_t second) {
    // Needs the left buffer to exist; the count is always 2 after success.
    if (failNotifications || buffers[OutputLeft].data == nullptr) return false;
    notifications[0] = first;
    notifications[1] = second;
    notificationCount = 2;
    return true;
}

void VirtualOutputDevice::play(uint32_t index) {
    // Playing a slot without data leaves it stopped.
    buffers[index].playing = buffers[index].data != nullptr;
}

void VirtualOutputDevice::setPlayPosition(uint32_t index, uint32_t offset) {
    Buffer& buffer = buffers[index];
    // Offsets at or past the buffer size are ignored.
    if (buffer.data != nullptr && offset < buffer.bytes) buffer.playPosition = offset;
}

bool VirtualOutputDevice::getPlayPosition(uint32_t index, uint32_t* offset) {
    const Buffer& buffer = buffers[index];
    if (buffer.data == nullptr || buffer.failPosition) return false;
    *offset = buffer.playPosition;
    return true;
}

LockStatus VirtualOutputDevice::lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                                     LockedRange* range) {
    Buffer& buffer = buffers[index];
    ++buffer.locks;
    *range = LockedRange{};
    // One scripted result is used per lock. A scripted Locked falls through to the real lock; any
    // other result returns with the range left zeroed. locks counts both.
    if (buffer.scriptNext < buffer.scriptLength) {
        LockStatus scripted = buffer.script[buffer.scriptNext++];
        if (scripted != LockStatus::Locked) return scripted;
    }
    LockStatus status = LockRingRange(buffer.data, buffer.bytes, offset, bytes, entire, range);
    // Only real successful locks are held; unlock lowers the count without checking the range and
    // never below zero.
    if (status == LockStatus::Locked) ++locksHeld;
    return status;
}

void VirtualOutputDevice::unlock(uint32_t index, const LockedRange& range) {
    Buffer& buffer = buffers[index];
    ++buffer.unlocks;
    buffer.lastUnlocked = range;
    if (locksHeld > 0) --locksHeld;
}

bool VirtualOutputDevice::restore(uint32_t index) {
    ++buffers[index].restores;
    // Succeeds only while the buffer has memory.
    return buffers[index].data != nullptr;
}

RingBacklog VirtualOutputDevice::backlog(uint32_t) {
    return backlogReport;
}

void VirtualOutputDevice::scriptLocks(uint32_t index, const LockStatus* results, uint32_t count) {
    Buffer& buffer = buffers[index];
    // Results beyond MaxScriptedLocks are dropped.
    if (count > MaxScriptedLocks) count = MaxScriptedLocks;
    for (uint32_t i = 0; i < count; ++i) buffer.script[i] = results[i];
    buffer.scriptLength = count;
    buffer.scriptNext = 0;
}

void VirtualOutputDevice::advance(uint32_t bytes, bool signal) {
    Buffer& left = buffers[OutputLeft];
    uint32_t passed = 0;
    if (left.data != nullptr && left.bytes != 0) {
        // The distance passed to PlayPositionPasses is capped at one buffer length; only the left
        // buffer decides notifications.
        uint32_t distance = bytes < left.bytes ? bytes : left.bytes;
        for (uint32_t i = 0; i < notificationCount; ++i) {
            if (PlayPositionPasses(left.playPosition, distance, notifications[i], left.bytes))
                ++passed;
        }
    }
    for (Buffer& buffer : buffers) {
        if (buffer.data != nullptr)
            buffer.playPosition = (buffer.playPosition + bytes % buffer.bytes) % buffer.bytes;
    }
    // Signalled only once the positions have moved, as a device's cursor has passed the offset.
    notificationsPassed += passed;
    // With signal false, passes are counted in notificationsPassed and nothing is woken.
    for (uint32_t i = 0; signal && i < passed; ++i) signalEvent();
}
