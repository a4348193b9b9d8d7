#pragma once
// What the output stage needs from an audio device: a primary output in the final format, two mono
// ring buffers of one byte size that play in step (0 left, 1 right), a play position per buffer,
// locking a byte range (which may come back split in two, the second part at the buffer's start,
// or report the buffer lost until it is restored), and one auto-reset event signalled when the
// left buffer's play position passes two offsets. DirectSound offers this directly; other devices
// build it.
#include <cstdint>

#include "memory/object.h"

constexpr uint32_t OutputLeft = 0;
constexpr uint32_t OutputRight = 1;
constexpr uint32_t OutputBufferCount = 2;

// A PCM format: bits per sample, frames per second, channels per frame.
struct OutputFormat {
    uint16_t bits;
    uint32_t rate;
    uint16_t channels;
};

// A locked byte range of a ring buffer: the part from the offset and the part that wrapped to the
// buffer's start (second null and secondBytes 0 when the range did not wrap).
struct LockedRange {
    uint8_t* first;
    uint32_t firstBytes;
    uint8_t* second;
    uint32_t secondBytes;
};

// What a ring buffer still holds of what was written to it, where the device can tell: the answer
// to a play position equal to the next write offset, which means either a whole round played or
// nothing at all.
enum class RingBacklog {
    Unknown,  // the ring plays on regardless of writes (DirectSound): no telling
    Drained,  // everything written has been played: the whole ring is free
    Pending,  // written bytes wait to be played
};

enum class LockStatus {
    Locked,
    Lost,  // the buffer's memory was taken away; restore it and lock again
    Failed,
};

// For devices that keep their rings in memory: the range of a ring of size bytes at data that a
// lock of bytes bytes at offset (the whole ring with entire) covers, split where it wraps. Failed
// for a missing ring, an empty or oversized range or an offset outside the ring.
LockStatus LockRingRange(uint8_t* data, uint32_t size, uint32_t offset, uint32_t bytes, bool entire,
                         LockedRange* range);

class OutputDevice {
public:
    virtual ~OutputDevice();
    void destroy(uint32_t flags) { DestroyObject(this, flags); }
    static void operator delete(void* block) { MemFree(block); }

    // Opens the device, with window as the cooperative window where the platform needs one, and
    // its primary output. False when there is no usable device.
    virtual bool create(void* window) = 0;
    // The event the ring buffers signal; false when it cannot be created.
    virtual bool createEvent() = 0;
    // Blocks until the event is signalled, then resets it.
    virtual void waitEvent() = 0;
    virtual void signalEvent() = 0;

    // Sets the primary output's format and starts it; false when either step fails.
    virtual bool startPrimary(const OutputFormat& format) = 0;
    virtual void stopPrimary() = 0;

    // Creates ring buffer index with a mono format and bytes bytes; false on failure.
    virtual bool createBuffer(uint32_t index, const OutputFormat& format, uint32_t bytes) = 0;
    // Whether ring buffer index exists.
    virtual bool hasBuffer(uint32_t index) = 0;
    // Stops and releases ring buffer index; nothing when it does not exist.
    virtual void releaseBuffer(uint32_t index) = 0;
    // Full volume, playback rate and pan (-10000 hard left .. 10000 hard right) of a ring buffer.
    virtual void setVolume(uint32_t index, int32_t volume) = 0;
    virtual void setFrequency(uint32_t index, uint32_t rate) = 0;
    virtual void setPan(uint32_t index, int32_t pan) = 0;
    // Makes the left buffer signal the event when its play position passes either offset.
    virtual bool setNotifications(uint32_t first, uint32_t second) = 0;
    // Starts a ring buffer playing in a loop.
    virtual void play(uint32_t index) = 0;
    virtual void setPlayPosition(uint32_t index, uint32_t offset) = 0;
    // The byte offset being played; false when it cannot be read.
    virtual bool getPlayPosition(uint32_t index, uint32_t* offset) = 0;

    // Locks bytes bytes at offset, or the whole buffer with entire.
    virtual LockStatus lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                            LockedRange* range) = 0;
    // Unlocks what lock returned.
    virtual void unlock(uint32_t index, const LockedRange& range) = 0;
    // Makes a lost buffer usable again.
    virtual bool restore(uint32_t index) = 0;
    // What ring buffer index still holds; Unknown unless the device overrides it.
    virtual RingBacklog backlog(uint32_t index);
    // Frames the device has taken from the rings that are not heard yet (its own buffer and the
    // sound server's); 0 unless the device overrides it.
    virtual uint32_t delayFrames();

protected:
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
};

// The platform's device (DirectSound on Windows, ALSA on Linux), not yet created; null when the
// object cannot be allocated.
OutputDevice* CreatePlatformOutputDevice();
