#pragma once
// An output device that a test steps by hand: ring buffers in memory, play positions moved by
// the test, every request recorded, and failures that can be injected.
#include <atomic>
#include <cstdint>

#include "platform/auto_reset_event.h"
#include "audio/directsound/output_device.h"

class VirtualOutputDevice : public OutputDevice {
public:
    static constexpr uint32_t MaxScriptedLocks = 8;
    static constexpr int32_t Unset = -0x7FFFFFFF;

    struct Buffer {
        uint8_t* data = nullptr;  // null while the buffer does not exist
        uint32_t bytes = 0;
        OutputFormat format{};
        bool playing = false;
        uint32_t playPosition = 0;
        int32_t volume = Unset;
        int32_t pan = Unset;
        uint32_t frequency = 0;
        uint32_t created = 0;  // buffers created at this index so far
        uint32_t released = 0;
        // Lock results handed out before plain success, one per lock call.
        LockStatus script[MaxScriptedLocks]{};
        uint32_t scriptLength = 0;
        uint32_t scriptNext = 0;
        uint32_t locks = 0;     // lock calls
        uint32_t unlocks = 0;   // unlock calls
        uint32_t restores = 0;  // restore calls
        LockedRange lastUnlocked{};
        bool failPosition = false;
        bool failCreate = false;
    };

    VirtualOutputDevice();
    ~VirtualOutputDevice() override;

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
    uint32_t delayFrames() override { return delay; }

    // Test controls.
    // Lock results for the next lock calls on buffer index, in order.
    void scriptLocks(uint32_t index, const LockStatus* results, uint32_t count);
    // Moves both play positions forward by bytes (wrapping); counts the notification offsets the
    // left one passes and, with signal, signals the event for them.
    void advance(uint32_t bytes, bool signal);

    // Injected failures.
    bool failCreate = false;
    bool failEvent = false;
    bool failPrimaryFormat = false;
    bool failPrimaryPlay = false;
    bool failNotifications = false;

    // What backlog reports.
    RingBacklog backlogReport = RingBacklog::Unknown;
    // What delayFrames reports.
    uint32_t delay = 0;

    // What was asked.
    void* window = nullptr;
    bool created = false;
    bool eventCreated = false;
    OutputFormat primaryFormat{};
    bool primaryPlaying = false;
    uint32_t primaryStops = 0;
    uint32_t notifications[2] = {0, 0};
    uint32_t notificationCount = 0;  // positions set
    uint32_t notificationsPassed = 0;
    std::atomic<uint32_t> eventSignals{0};  // signalEvent calls, from the device or its user
    std::atomic<uint32_t> eventWaits{0};    // waitEvent calls begun
    uint32_t locksHeld = 0;                 // locks not yet unlocked
    Buffer buffers[OutputBufferCount];

private:
    AutoResetEvent event_;
};
