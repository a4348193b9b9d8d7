/*
 * Counts the rendered frames not yet heard, from the left ring's play position taken under
 * bufferLock.
 */
#include "audio/directsound/direct_sound_system.h"
#include "platform/clock.h"

uint32_t DirectSoundSystem::pendingFrames() {
    bufferLock.Lock();
    uint32_t frames = 0;
    uint32_t play = 0;
    if (device != nullptr && bufferBytes != 0 && outputBits != 0 &&
        device->getPlayPosition(OutputLeft, &play)) {
        uint32_t now = static_cast<uint32_t>(ClockMicroseconds());
        // Only the left ring is read, because both rings play in step at the same offsets.
        uint32_t free = freeBytes(OutputLeft, play & frameMask, equalPositionsFree(now));
        frames = (bufferBytes - free) / (outputBits / 8u) + device->delayFrames();
    }
    bufferLock.Unlock();
    return frames;
}
