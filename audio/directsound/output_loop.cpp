#include "audio/directsound/direct_sound_system.h"

#include "platform/clock.h"

// Equal play and write positions mean either a whole round played since the last pass or no
// movement at all; a device that knows what its rings still hold says which. Otherwise time tells:
// less than one round of the buffer since the last pass means the position has not moved, and the
// wake-up came from a notification that the last pass already served (two signalled in one go
// while this thread was running). Rendering a whole buffer then would overwrite a buffer's worth of
// audio before it is heard.
uint32_t DirectSoundSystem::equalPositionsFree(uint32_t now) {
    switch (device->backlog(OutputLeft)) {
        case RingBacklog::Drained:
            return bufferBytes;
        case RingBacklog::Pending:
            return 0;
        case RingBacklog::Unknown:
            break;
    }
    return now - lastPass >= bufferMicroseconds ? bufferBytes : 0;
}

uint32_t DirectSoundSystem::Run(uint32_t) {
    for (;;) {
        device->waitEvent();
        if (quit == 1) return 0;
        Refill();
    }
}

// Renders into the range that the play positions have left since the last pass; it is heard one
// buffer length later. A pass takes all the free space, so notifications that fall together in
// the event, or a wake-up up to half a buffer late, lose nothing.
void DirectSoundSystem::Refill() {
    bufferLock.Lock();
    uint32_t play[OutputBufferCount];
    uint32_t free[OutputBufferCount];
    // Without a play position there is no telling which range is safe to write.
    bool positioned = device != nullptr;
    for (uint32_t i = 0; positioned && i < OutputBufferCount; ++i)
        positioned = device->getPlayPosition(i, &play[i]);
    if (!positioned) {
        bufferLock.Unlock();
        return;
    }
    uint32_t now = static_cast<uint32_t>(ClockMicroseconds());
    uint32_t whole = equalPositionsFree(now);
    for (uint32_t i = 0; i < OutputBufferCount; ++i) {
        play[i] &= frameMask;
        free[i] = freeBytes(i, play[i], whole);
    }
    uint32_t n = free[OutputLeft] < free[OutputRight] ? free[OutputLeft] : free[OutputRight];
    if (n == 0) {
        bufferLock.Unlock();
        return;
    }

    LockedRange ranges[OutputBufferCount];
    for (uint32_t i = 0; i < OutputBufferCount; ++i) {
        LockStatus status = device->lock(i, writePos[i], n, false, &ranges[i]);
        if (status == LockStatus::Lost) {
            device->restore(i);
            status = device->lock(i, writePos[i], n, false, &ranges[i]);
        }
        if (status != LockStatus::Locked) {
            // The same range is tried again at the next wake-up.
            for (uint32_t j = 0; j < i; ++j) device->unlock(j, ranges[j]);
            bufferLock.Unlock();
            return;
        }
    }

    lock.Lock();
    // Both buffers were locked at the same offset for the same length, so the left buffer's
    // counts stand for both.
    uint32_t bytesPerFrame = outputBits == 16 ? 2 : 1;
    uint8_t* outputs[OutputBufferCount] = {ranges[OutputLeft].first, ranges[OutputRight].first};
    render(outputs, ranges[OutputLeft].firstBytes / bytesPerFrame);
    if (ranges[OutputLeft].second != nullptr) {
        outputs[OutputLeft] = ranges[OutputLeft].second;
        outputs[OutputRight] = ranges[OutputRight].second;
        render(outputs, ranges[OutputLeft].secondBytes / bytesPerFrame);
    }
    for (uint32_t i = 0; i < OutputBufferCount; ++i) device->unlock(i, ranges[i]);
    lastStamp = static_cast<uint32_t>(ClockMicroseconds());
    lock.Unlock();

    for (uint32_t i = 0; i < OutputBufferCount; ++i) {
        writePos[i] += n;
        if (writePos[i] >= bufferBytes) writePos[i] -= bufferBytes;
    }
    lastPass = now;
    bufferLock.Unlock();
}
