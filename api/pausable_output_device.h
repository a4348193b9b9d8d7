#pragma once
// An output device in front of the platform's that can hold the output stage still: while paused
// every lock of the rings fails, so the output stage renders nothing and its write position stays
// where the music stopped; resuming renders on from that very frame. Rings that drain by themselves
// fall silent when they run out; rings that play on regardless (DirectSound) have the range the
// output stage asked for cleared instead, so they play silence rather than old audio.
#include <atomic>

#include "audio/directsound/output_device.h"

class PausableOutputDevice : public OutputDevice {
public:
    // Takes ownership of inner, which may be null (no device).
    explicit PausableOutputDevice(OutputDevice* inner);
    ~PausableOutputDevice() override;

    void setPaused(bool paused);
    bool paused() const { return paused_; }

    bool create(void* window) override;
    bool createEvent() override;
    void waitEvent() override;
    void signalEvent() override;
    bool startPrimary(const OutputFormat& format) override;
    void stopPrimary() override;
    bool createBuffer(uint32_t index, const OutputFormat& format, uint32_t bytes) override;
    bool hasBuffer(uint32_t index) override;
    void releaseBuffer(uint32_t index) override;
    void setVolume(uint32_t index, int32_t volume) override;
    void setFrequency(uint32_t index, uint32_t rate) override;
    void setPan(uint32_t index, int32_t pan) override;
    bool setNotifications(uint32_t first, uint32_t second) override;
    void play(uint32_t index) override;
    void setPlayPosition(uint32_t index, uint32_t offset) override;
    bool getPlayPosition(uint32_t index, uint32_t* offset) override;
    LockStatus lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                    LockedRange* range) override;
    void unlock(uint32_t index, const LockedRange& range) override;
    bool restore(uint32_t index) override;
    RingBacklog backlog(uint32_t index) override;
    uint32_t delayFrames() override;

private:
    // Clears bytes bytes at offset of both rings.
    void silence(uint32_t offset, uint32_t bytes);

    OutputDevice* inner_;
    std::atomic<bool> paused_{false};
};
