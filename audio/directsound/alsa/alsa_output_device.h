#pragma once
// The output device on Linux: ALSA's "default" PCM with read/write access. ALSA has no ring
// buffers that the program can write behind the play position, so the device keeps its own two
// and a feeder thread that interleaves them from the play position into blocking writes. The
// writes are paced by the sound card (or the sound server), so the play positions advance in
// real time; the event is signalled when the left one passes a notification offset.
//
// Unlike a DirectSound buffer, the rings never play a range twice: the feeder takes only bytes
// that were written (unlocked) since it last took them. When the output thread is late, ALSA runs
// dry and a gap of silence is heard instead of the buffer's old contents; and after ALSA recovers
// from an underrun, its empty buffer cannot pull the play position into a range not yet refilled.
// Because the play positions stop where the written bytes end, they no longer move by themselves
// and pass no notification: the device signals the event when the feeder has taken everything,
// and reports the rings drained (backlog), so that the output thread refills the whole of them.
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/auto_reset_event.h"
#include "audio/directsound/output_device.h"

typedef struct _snd_pcm snd_pcm_t;

class AlsaOutputDevice : public OutputDevice {
public:
    AlsaOutputDevice();
    ~AlsaOutputDevice() override;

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
    // What ALSA (and the sound server behind it) holds that is not heard yet.
    uint32_t delayFrames() override;

private:
    struct Ring {
        uint8_t* data = nullptr;
        uint32_t bytes = 0;
        uint32_t position = 0;  // play position in bytes
        bool playing = false;
    };

    static void* FeederMain(void* device);
    void feed();
    bool readyToFeed() const;
    // Interleaves frames frames from the play position into the write block.
    void interleave(uint32_t frames);
    bool writeBlock(uint32_t frames);
    void advance(uint32_t bytes);
    void stopFeeding(std::unique_lock<std::mutex>& hold);

    snd_pcm_t* pcm_ = nullptr;
    AutoResetEvent event_;
    std::mutex mutex_;                 // guards everything below
    std::condition_variable changed_;  // any of the state below changed
    Ring rings_[OutputBufferCount];
    OutputFormat format_{};     // the primary output's format
    uint32_t sampleBytes_ = 0;  // bytes of one sample
    bool primaryRunning_ = false;
    bool writing_ = false;     // the feeder is inside a write, without the mutex
    uint32_t locked_ = 0;      // ring ranges locked by the device's user
    uint32_t fresh_ = 0;       // bytes of each ring written since the feeder last took them
    uint32_t generation_ = 0;  // changes whenever a ring is created or released
    uint32_t notifications_[2] = {0, 0};
    bool notifying_ = false;
    uint8_t* block_ = nullptr;  // one interleaved write
    uint32_t blockFrames_ = 0;  // frames the block holds
    uint32_t chunkFrames_ = 0;  // frames of one write: ALSA's period, bounded by the block
    bool quit_ = false;
    pthread_t feeder_{};
    bool feederStarted_ = false;
};
