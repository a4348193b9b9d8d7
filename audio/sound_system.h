#pragma once

#include <cstdint>

#include "audio/rate_callback.h"
#include "memory/object.h"
#include "memory/ptr_array.h"

class Mixer;
class RecursiveLock;
struct SampleEntry;
struct Sample;
struct Voice;

// Output formats of open.
constexpr uint32_t OutputSigned = 0;
constexpr uint32_t OutputUnsigned = 1;
constexpr uint32_t OutputAutomatic = 2;  // 8 bits unsigned, 16 bits signed

// Pan value that stands for "default" where a pan is taken, and is stored as -127 elsewhere.
constexpr int8_t PanDefault = -128;

// The root of the sound-system chain: the voice pool, the sample table and the master values.
// It produces no sound; its voice operations only change the Voice records, and its rate callbacks
// run on CallbackTimer keys. The virtual operations are declared in their slot order.
class SoundSystem {
public:
    SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    virtual bool prepareSample(SampleEntry* entry);                   // 0
    virtual void reserved1(void* unused);                             // 1: holds its place
    virtual void startVoice(Voice* voice, uint32_t startFrame) = 0;   // 2
    virtual void stopVoice(Voice* voice) = 0;                         // 3
    virtual void pauseVoice(Voice* voice);                            // 4
    virtual void resumeVoice(Voice* voice);                           // 5
    virtual void holdVoice(Voice* voice);                             // 6
    virtual void unholdVoice(Voice* voice);                           // 7
    virtual void setVoiceVolume(Voice* voice, uint8_t volume);        // 8
    virtual void setVoiceFrequency(Voice* voice, uint32_t hz);        // 9
    virtual void setVoicePan(Voice* voice, int8_t pan);               // 10
    virtual void setVoicePosition(Voice* voice, uint32_t frame) = 0;  // 11
    virtual uint32_t getVoicePosition(Voice* voice) = 0;              // 12
    virtual ~SoundSystem();                                           // 13
    virtual bool setVoiceCount(uint16_t count);                       // 14
    virtual bool open(uint16_t bits, uint32_t rate, uint16_t channels, uint32_t format);  // 15
    virtual bool setMixer(Mixer* mixer);                                                  // 16
    virtual Mixer* getMixer();                                                            // 17
    virtual void setMasterVolume(uint8_t volume);                                         // 18
    virtual void setPanSeparation(int8_t separation);                                     // 19
    virtual void setMasterPan(int8_t pan);                                                // 20
    // Rate callbacks (21..25). Here the key must be a CallbackTimer, which runs the function.
    virtual bool addRateCallback(void* key, float hz, void* user, RateFunction function);  // 21
    virtual bool setRateCallbackRate(void* key, float hz);                                 // 22
    virtual void pauseRateCallback(void* key);                                             // 23
    virtual void resumeRateCallback(void* key);                                            // 24
    virtual void removeRateCallback(void* key);                                            // 25

    // Runs the destructor; DestroyAndFree also frees the object's memory.
    void destroy(uint32_t flags) { DestroyObject(this, flags); }
    static void operator delete(void* block) { MemFree(block); }

    // Registers a decoded sample of at most two channels; the entry shares its data and never
    // moves. Null when the sample is refused or memory runs out.
    SampleEntry* addSample(const Sample& sample);

    // Ends a voice's playing; true when that released it (it was set to release itself).
    bool endPlaying(Voice* voice);
    // Frees an allocated voice's record for playSample; its other fields stay.
    void releaseVoice(Voice* voice);
    // Index of voice in the pool, or -1 when it is not one of the pool's records.
    int32_t voiceIndex(const Voice* voice) const;

    // The sample table: registered entries, each a block of its own so that it never moves.
    uint32_t sampleCount() const { return samples.count; }
    SampleEntry* sampleAt(uint32_t index) const;

    Voice* voices = nullptr;  // the pool, voiceCount records
    PtrArray samples;         // SampleEntry pointers
    uint16_t allocatedVoices = 0;
    uint16_t playingVoices = 0;
    uint16_t voiceCount = 0;
    uint32_t outputRate = 0;
    uint16_t outputBits = 0;
    uint16_t outputChannels = 0;
    uint32_t unsignedOutput = 0;
    uint8_t masterVolume = 255;
    int8_t panSeparation = 127;  // 127 pans unchanged, 0 all centred, negative mirrored
    int8_t masterPan = 0;
    uint16_t maxVoices = 0;
    // The lock that keeps the player's lifecycle operations from overlapping a render pass: the
    // software sound system's own; null for a sound system that renders nothing.
    RecursiveLock* renderLock = nullptr;

protected:
    // Sizes the pool (the root part of setVoiceCount). replaced reports whether the old pool was
    // given up, so that everything bound to its records must be dropped.
    bool resizeVoicePool(uint16_t count, bool* replaced);
};

// A pan as stored: -128 turned into -127.
constexpr int8_t StoredPan(int8_t pan) {
    return pan == PanDefault ? static_cast<int8_t>(-127) : pan;
}
