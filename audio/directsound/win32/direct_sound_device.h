#pragma once
// The output device on Windows: DirectSound 8. The two ring buffers are DirectSound secondary
// buffers; DirectSound plays them, keeps their play cursors and signals the notification event.
#include <cstdint>

#include "audio/directsound/output_device.h"

struct IDirectSound8;
struct IDirectSoundBuffer;

class DirectSoundDevice : public OutputDevice {
public:
    DirectSoundDevice();
    // Releases the buffers, the primary buffer and the device, and closes the event.
    ~DirectSoundDevice() override;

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

private:
    IDirectSound8* device_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    IDirectSoundBuffer* buffers_[OutputBufferCount] = {nullptr, nullptr};
    void* event_ = nullptr;  // auto-reset event handle
};
