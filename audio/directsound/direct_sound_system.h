#pragma once
// The sound system with an output stage: two mono ring buffers of a tenth of a second, the left
// channel in one and the right in the other, refilled by an output thread of its own. The thread
// sleeps on the device's event, which fires when the left buffer's play position passes its
// middle or its end, and renders exactly the range played since the last pass into both buffers.
// All timing of the program (commands, rate callbacks) comes from these render calls.
#include <atomic>
#include <cstdint>

#include "audio/converting_sound_system.h"
#include "audio/directsound/output_device.h"
#include "platform/recursive_lock.h"
#include "platform/thread.h"

// How long destruction waits for the output thread to end before it terminates it.
constexpr uint32_t OutputThreadQuitWaitMs = 1000;

class DirectSoundSystem : public ConvertingSoundSystem, public Thread {
public:
    // On the platform's device (DirectSound, ALSA).
    DirectSoundSystem();
    // On the given device, which the object owns from now on; null stands for no device.
    explicit DirectSoundSystem(OutputDevice* outputDevice);
    // Stops the thread (waiting up to OutputThreadQuitWaitMs), then releases the buffers and the
    // device.
    ~DirectSoundSystem() override;

    // Sets up the whole output chain; false when any part of it fails. Only stereo in 8 or 16 bits
    // is accepted; anything else is refused before anything changes.
    bool open(uint16_t bits, uint32_t frameRate, uint16_t channels, uint32_t format) override;
    // The output loop: one Refill per wake-up until quit is set; returns 0.
    uint32_t Run(uint32_t parameter) override;

    // Stops and releases both ring buffers and stops the primary output.
    void StopBuffers();
    // Fills the whole ring buffer index with silence.
    void SilenceBuffer(uint32_t index);
    // Writes the silence value of a sample format into byteCount bytes of region: bits 16 and 8
    // are signed 16-bit and unsigned 8-bit samples, 0 the sound system's own output format.
    static void fillSilence(uint16_t bits, uint32_t byteCount, SoundSystem* system,
                            uint8_t* region);
    // One output pass: renders the range both buffers have played since the last pass.
    void Refill();
    // Frames rendered and not heard yet: what the rings hold ahead of their play position and
    // what the device holds beyond them. Takes bufferLock, so it never sees a pass half done.
    uint32_t pendingFrames();

    void destroy(uint32_t flags) { DestroyObject(static_cast<SoundSystem*>(this), flags); }
    using ConvertingSoundSystem::operator delete;

    // Every field from device to quit starts cleared (setUp clears them up to quit in one go).
    OutputDevice* device;  // owned; null when there is no usable device
    bool eventReady;       // the device's notification event exists
    uint32_t bufferBytes;  // size of each ring buffer in bytes
    uint32_t frameMask;    // the negated frame size: rounds a byte offset down to a frame
    uint32_t writePos[OutputBufferCount];  // next byte offset to fill, per buffer
    uint32_t bufferMicroseconds;           // how long the buffers take to play once round
    uint32_t lastPass;          // low 32 bits of ClockMicroseconds when writePos last moved
    std::atomic<uint8_t> quit;  // 1 asks the output thread to end
    // Keeps the output thread out of Refill while open replaces the buffers.
    RecursiveLock bufferLock;

private:
    void setUp(OutputDevice* outputDevice);
    // The free bytes that play and write positions standing together stand for, at time now.
    uint32_t equalPositionsFree(uint32_t now);
    // The free bytes of ring index, whose play position is play; whole stands for equal positions.
    uint32_t freeBytes(uint32_t index, uint32_t play, uint32_t whole) const {
        return play > writePos[index]    ? play - writePos[index]
               : play == writePos[index] ? whole
                                         : bufferBytes - writePos[index] + play;
    }
    bool createBuffers(uint16_t bits, uint32_t frameRate);
};

// The ring buffer size for a mono byte rate: a tenth of a second, rounded down, raised to whole
// frames and to at least 4 bytes.
constexpr uint32_t OutputBufferBytes(uint32_t byteRate, uint32_t frameBytes) {
    uint32_t bytes = byteRate / 10;
    if (frameBytes > 1) bytes = (bytes + frameBytes - 1) / frameBytes * frameBytes;
    return bytes < 4 ? 4 : bytes;
}
