/*
 * Wraps the platform's output device, owns it, and forwards most calls to it unchanged. The
 * exceptions are lock, which refuses partial locks while paused and may clear the rings instead,
 * and setPaused, which changes the atomic flag that lock reads. On resume, setPaused signals the
 * inner device's event so that an output stage waiting on it runs again. The flag lives only in
 * this wrapper; the inner device never learns that playback is paused.
 */
#include "api/pausable_output_device.h"

#include "memory/mem_fill.h"

PausableOutputDevice::PausableOutputDevice(OutputDevice* inner) : inner_(inner) {}

PausableOutputDevice::~PausableOutputDevice() {
    // inner_ may be null when the platform had no device, so it is destroyed only when present.
    if (inner_ != nullptr) inner_->destroy(DestroyAndFree);
}

void PausableOutputDevice::setPaused(bool paused) {
    paused_ = paused;
    // A drained ring signals nothing more: wake the output stage so that it renders again.
    if (!paused && inner_ != nullptr) inner_->signalEvent();
}

bool PausableOutputDevice::create(void* window) {
    // Only create checks for a missing device; the forwarders below dereference inner_ directly,
    // so they may only be called after create has succeeded.
    return inner_ != nullptr && inner_->create(window);
}
bool PausableOutputDevice::createEvent() {
    return inner_->createEvent();
}
void PausableOutputDevice::waitEvent() {
    inner_->waitEvent();
}
void PausableOutputDevice::signalEvent() {
    inner_->signalEvent();
}
bool PausableOutputDevice::startPrimary(const OutputFormat& format) {
    return inner_->startPrimary(format);
}
void PausableOutputDevice::stopPrimary() {
    inner_->stopPrimary();
}
bool PausableOutputDevice::createBuffer(uint32_t index, const OutputFormat& format,
                                        uint32_t bytes) {
    return inner_->createBuffer(index, format, bytes);
}
bool PausableOutputDevice::hasBuffer(uint32_t index) {
    return inner_->hasBuffer(index);
}
void PausableOutputDevice::releaseBuffer(uint32_t index) {
    inner_->releaseBuffer(index);
}
void PausableOutputDevice::setVolume(uint32_t index, int32_t volume) {
    inner_->setVolume(index, volume);
}
void PausableOutputDevice::setFrequency(uint32_t index, uint32_t rate) {
    inner_->setFrequency(index, rate);
}
void PausableOutputDevice::setPan(uint32_t index, int32_t pan) {
    inner_->setPan(index, pan);
}
bool PausableOutputDevice::setNotifications(uint32_t first, uint32_t second) {
    return inner_->setNotifications(first, second);
}
void PausableOutputDevice::play(uint32_t index) {
    inner_->play(index);
}
void PausableOutputDevice::setPlayPosition(uint32_t index, uint32_t offset) {
    inner_->setPlayPosition(index, offset);
}
bool PausableOutputDevice::getPlayPosition(uint32_t index, uint32_t* offset) {
    return inner_->getPlayPosition(index, offset);
}

LockStatus PausableOutputDevice::lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                                      LockedRange* range) {
    // Locks of the whole ring still pass while paused, and every lock passes while running.
    // Otherwise only the left ring's lock clears audio, and only when the inner device cannot tell
    // its backlog, so each refused pass clears both rings once.
    if (!paused_ || entire) return inner_->lock(index, offset, bytes, entire, range);
    // The output stage locks the left ring first; failing it fails the pass.
    if (index == OutputLeft && inner_->backlog(OutputLeft) == RingBacklog::Unknown)
        silence(offset, bytes);
    *range = LockedRange{};
    // The caller gets an empty range, so it has no memory to write into.
    return LockStatus::Failed;
}

void PausableOutputDevice::silence(uint32_t offset, uint32_t bytes) {
    // Every ring is cleared over the same offset and byte count that the output stage asked for on
    // the left ring.
    for (uint32_t i = 0; i < OutputBufferCount; ++i) {
        LockedRange range;
        // A ring that cannot be locked keeps its old contents; the others are still cleared.
        if (inner_->lock(i, offset, bytes, false, &range) != LockStatus::Locked) continue;
        MemFill(range.first, 0, range.firstBytes);
        // A lock that wraps past the ring's end gives two pieces; the second is present only in
        // that case.
        if (range.second != nullptr) MemFill(range.second, 0, range.secondBytes);
        inner_->unlock(i, range);
    }
}

void PausableOutputDevice::unlock(uint32_t index, const LockedRange& range) {
    inner_->unlock(index, range);
}
bool PausableOutputDevice::restore(uint32_t index) {
    return inner_->restore(index);
}
RingBacklog PausableOutputDevice::backlog(uint32_t index) {
    return inner_->backlog(index);
}
uint32_t PausableOutputDevice::delayFrames() {
    return inner_->delayFrames();
}
