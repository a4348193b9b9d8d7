#pragma once

#include <cstdint>

#include "audio/rate_callback.h"
#include "audio/sound_command.h"
#include "audio/sound_system.h"
#include "memory/array.h"
#include "platform/recursive_lock.h"
#include "platform/timer.h"

struct VoiceSlot;

// Frequencies a voice's slot accepts; the Voice keeps the unclamped value.
constexpr uint32_t SlotFrequencyMin = 256;
constexpr uint32_t SlotFrequencyMax = 524288;

// Modes of findSlot.
constexpr uint32_t FindSlotBound = 0;  // the slot must be bound to the voice
constexpr uint32_t FindSlotFree = 1;   // the slot must be free
constexpr uint32_t FindSlotAny = 2;    // the slot whatever its state

// A sound system that mixes in software. Every voice and master-value operation becomes a
// SoundCommand stamped with a sample-time delay and executed inside the render loop at its frame;
// rate callbacks fire at exact output frames. Its Timer base is never started.
//
// Locking: lock guards the queue, the slots, the rate callbacks and rendering. Every operation that
// issues commands or changes rate callbacks takes it; render requires the caller to hold it.
// Operations called from a rate callback run inside render and execute their commands at once.
class SoftwareSoundSystem : public SoundSystem, public Timer {
public:
    SoftwareSoundSystem();
    ~SoftwareSoundSystem() override;

    void startVoice(Voice* voice, uint32_t startFrame) override;
    void stopVoice(Voice* voice) override;
    void pauseVoice(Voice* voice) override;
    void resumeVoice(Voice* voice) override;
    void holdVoice(Voice* voice) override;
    void unholdVoice(Voice* voice) override;
    void setVoiceVolume(Voice* voice, uint8_t volume) override;
    void setVoiceFrequency(Voice* voice, uint32_t hz) override;
    void setVoicePan(Voice* voice, int8_t pan) override;
    void setVoicePosition(Voice* voice, uint32_t frame) override;
    uint32_t getVoicePosition(Voice* voice) override;
    bool setVoiceCount(uint16_t count) override;
    bool open(uint16_t bits, uint32_t frameRate, uint16_t channels, uint32_t format) override;
    bool setMixer(Mixer* mixer) override;
    Mixer* getMixer() override;
    void setMasterVolume(uint8_t volume) override;
    void setPanSeparation(int8_t separation) override;
    void setMasterPan(int8_t pan) override;
    // Rates below 1 Hz or above the output rate are refused.
    bool addRateCallback(void* key, float hz, void* user, RateFunction function) override;
    bool setRateCallbackRate(void* key, float hz) override;
    void pauseRateCallback(void* key) override;
    void resumeRateCallback(void* key) override;
    void removeRateCallback(void* key) override;
    // Slot 26: converts one mixed pass of frames frames into count output regions.
    virtual void writeOutput(uint8_t** outputs, uint32_t count, uint32_t frames) = 0;

    // The Timer part is never started: its tick does nothing.
    bool Tick(uint32_t tickCount) override;

    void destroy(uint32_t flags) { DestroyObject(static_cast<SoundSystem*>(this), flags); }
    using SoundSystem::operator delete;

    // Produces frames output frames into the two regions outputs[0] and outputs[1], advancing
    // them. Does nothing unless the calling thread holds the lock and the system is open, has a
    // Mixer, slots and voices. Allocates nothing.
    void render(uint8_t** outputs, uint32_t frames);

    // The slot of voice: bound to it (FindSlotBound), free (FindSlotFree) or either (FindSlotAny);
    // null when the voice is not an allocated record of the pool or the slot is in the other
    // state.
    VoiceSlot* findSlot(Voice* voice, uint32_t mode);
    // Recomputes a slot's effective volume, pan and gains from the render master values.
    void updateGains(VoiceSlot* slot);
    // updateGains for every slot that has a voice, in index order.
    void updateAllGains();

    RecursiveLock lock;
    uint32_t lastStamp;             // low 32 bits of ClockMicroseconds at the last time stamp
    uint32_t enqueuedSequence = 0;  // sequence number of the last command issued
    uint32_t executedSequence = 0;  // sequence number of the last command executed
    VoiceSlot* slots = nullptr;     // one per voice, same index
    uint8_t inRateCallbacks = 0;    // 1 while the render loop runs the rate callbacks
    PlainArray<SoundCommand, 256> commandQueue;
    PlainArray<RateCallback, 32> rateCallbacks;
    uint8_t renderMasterVolume;  // master values as commands have applied them
    int8_t renderPanSeparation;
    int8_t renderMasterPan;
    Mixer* mixer = nullptr;  // attached and owned

protected:
    // Issues a command: executed at once from a rate callback, else queued, the first command of
    // an operation (timed) with the time since the last stamp as delay, a follow-up with none.
    // Static for the same reason as applyAndIssue.
    static void issueCommand(SoftwareSoundSystem* system, uint32_t type, Voice* voice,
                             uint32_t argument, bool timed);
    void executeCommand(const SoundCommand& command);

private:
    // Static, so that the twelve operations that share it can hand it its arguments in registers
    // (a 32-bit build passes a member function's arguments on the stack).
    static void applyAndIssue(SoftwareSoundSystem* system, uint32_t type, Voice* voice,
                              uint32_t argument);
    void executeStart(VoiceSlot* slot, Voice* voice, uint32_t startFrame);
    void executePosition(VoiceSlot* slot, Voice* voice, uint32_t frame);
    void executeDueCommands();
    uint32_t fireRateCallbacks(uint32_t limit);
    void renderSegment(uint8_t** outputs, uint32_t frames);
    bool renderSlot(VoiceSlot* slot, float* buffer, uint32_t frames);
    uint32_t passFrames() const;
    RateCallback* findRateCallback(void* key);
    void setRateCallbackPaused(void* key, uint8_t value);
    // Output frames between firings at hz; 0 for a rate that is refused.
    uint32_t periodFor(float hz) const;
};
