/*
 * Keeps the root sound system's process-wide current pointer, frees the voice pool and sample
 * entries on destruction, and supplies the default voice and master operations, which only change
 * the Voice records or master fields and produce no sound. open records the output format and
 * resolves the automatic format from the bit depth.
 */
#include "audio/sound_system.h"

#include "audio/current_sound_system.h"
#include "audio/sample_entry.h"
#include "audio/voice.h"
#include "memory/allocator.h"

namespace {
SoundSystem* currentSoundSystem = nullptr;
}  // namespace

SoundSystem* CurrentSoundSystem() {
    return currentSoundSystem;
}

SoundSystem::SoundSystem() {
    // The first system constructed becomes current; later ones do not replace it while it lives.
    if (currentSoundSystem == nullptr) currentSoundSystem = this;
}

SoundSystem::~SoundSystem() {
    MemFree(voices);
    // Cleared only when this system is the current one, so destroying another system leaves it in
    // place.
    if (currentSoundSystem == this) currentSoundSystem = nullptr;
    // Entries never own sample data (their copies carry SampleNotOwned): freeing them is all.
    for (uint32_t i = 0; i < samples.count; ++i) DestroyObject(sampleAt(i), DestroyAndFree);
}

void SoundSystem::reserved1(void*) {}

void SoundSystem::pauseVoice(Voice* voice) {
    voice->flags |= VoicePaused;
}
void SoundSystem::resumeVoice(Voice* voice) {
    voice->flags &= ~VoicePaused;
}
void SoundSystem::holdVoice(Voice* voice) {
    voice->flags |= VoiceHeld;
}
void SoundSystem::unholdVoice(Voice* voice) {
    voice->flags &= ~VoiceHeld;
}
void SoundSystem::setVoiceVolume(Voice* voice, uint8_t volume) {
    voice->volume = volume;
}

void SoundSystem::setVoiceFrequency(Voice* voice, uint32_t hz) {
    // A zero frequency keeps the previous one.
    if (hz != 0) voice->frequency = hz;
}

void SoundSystem::setVoicePan(Voice* voice, int8_t pan) {
    voice->pan = StoredPan(pan);
}

bool SoundSystem::open(uint16_t bits, uint32_t rate, uint16_t channels, uint32_t format) {
    // Any zero parameter is refused before anything is stored.
    if (bits == 0 || rate == 0 || channels == 0) return false;
    outputChannels = channels;
    outputBits = bits;
    outputRate = rate;
    // Automatic picks unsigned for 8 bits and signed for 16; any other depth is refused.
    if (format == OutputAutomatic) {
        if (bits == 8)
            format = OutputUnsigned;
        else if (bits == 16)
            format = OutputSigned;
        else
            return false;
    }
    unsignedOutput = format;
    return true;
}

// The root has no mixer, so it refuses every mixer.
bool SoundSystem::setMixer(Mixer*) {
    return false;
}
Mixer* SoundSystem::getMixer() {
    return nullptr;
}

void SoundSystem::setMasterVolume(uint8_t volume) {
    masterVolume = volume;
}
void SoundSystem::setPanSeparation(int8_t separation) {
    panSeparation = StoredPan(separation);
}
void SoundSystem::setMasterPan(int8_t pan) {
    masterPan = StoredPan(pan);
}
