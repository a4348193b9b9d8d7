#include "audio/software_sound_system.h"

#include "audio/mixer.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "memory/allocator.h"
#include "memory/mem_fill.h"
#include "platform/clock.h"

// The mix buffer a Mixer gets when it is attached without one: 2048 stereo frames of floats.
constexpr uint32_t DefaultMixerBufferBytes = 16384;

SoftwareSoundSystem::SoftwareSoundSystem() {
    lock.Init();
    renderLock = &lock;
    lastStamp = static_cast<uint32_t>(ClockMicroseconds());
    maxVoices = 65535;
    renderMasterVolume = masterVolume;
    renderPanSeparation = panSeparation;
    renderMasterPan = masterPan;
}

SoftwareSoundSystem::~SoftwareSoundSystem() {
    DestroyObject(mixer, DestroyAndFree);
    MemFree(slots);
    lock.Destroy();
}

bool SoftwareSoundSystem::Tick(uint32_t) {
    return true;
}

bool SoftwareSoundSystem::setVoiceCount(uint16_t count) {
    // The render loop reads the pool and the slots; they change only while it is kept out.
    lock.Lock();
    bool replaced = false;
    bool ok = resizeVoicePool(count, &replaced);
    if (replaced && slots != nullptr) {
        // The slots referred to the records of the old pool.
        MemFill(slots, 0, MemSize(slots));
    }
    if (ok) {
        // Growing from no slots at all allocates them.
        uint32_t bytes = static_cast<uint32_t>(count) * sizeof(VoiceSlot);
        uint32_t current = MemSize(slots);
        if (current < bytes)
            ok = MemGrow(&slots, bytes, MemZeroFill);
        else if (current > bytes)
            MemShrink(slots, bytes);
        if (!ok) {
            // Never more voices than slots: the records beyond stay unused.
            uint32_t held = MemSize(slots) / sizeof(VoiceSlot);
            if (held < voiceCount) voiceCount = static_cast<uint16_t>(held);
        }
    }
    lock.Unlock();
    return ok;
}

bool SoftwareSoundSystem::open(uint16_t bits, uint32_t frameRate, uint16_t channels,
                               uint32_t format) {
    // The render loop reads the format: it changes only while the loop is kept out.
    lock.Lock();
    if (!SoundSystem::open(bits, frameRate, channels, format)) {
        lock.Unlock();
        return false;
    }
    for (uint32_t i = 0; i < rateCallbacks.count; ++i) {
        RateCallback& callback = rateCallbacks[i];
        // Never 0: a callback faster than the new output rate fires on every frame.
        const uint32_t period = periodFor(callback.rate);
        callback.period = period != 0 ? period : 1;
    }
    lock.Unlock();
    return true;
}

bool SoftwareSoundSystem::setMixer(Mixer* newMixer) {
    if (newMixer == mixer && mixer != nullptr)
        return true;  // already attached; destroying it first would leave nothing to attach
    lock.Lock();
    DestroyObject(mixer, DestroyAndFree);
    mixer = nullptr;
    if (newMixer != nullptr &&
        (newMixer->hasBuffer() || newMixer->reserve(DefaultMixerBufferBytes)))
        mixer = newMixer;
    const bool ok = mixer != nullptr;
    lock.Unlock();
    return ok;
}

Mixer* SoftwareSoundSystem::getMixer() {
    return mixer;
}
