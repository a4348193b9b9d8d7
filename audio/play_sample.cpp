#include "audio/play_sample.h"

#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "audio/voice.h"

Voice* playSample(SampleEntry* entry, SoundSystem* soundSystem, uint32_t frequency, uint8_t volume,
                  int8_t pan, uint32_t startFrame, uint8_t startPaused, uint8_t autoRelease) {
    const Sample& sample = entry->sample;
    // A sample without frames (frame size 0, empty, or data that could not be had) has nothing
    // to play and no last frame to start at.
    uint32_t frames = sample.frameCount();
    if (frames == 0 || sample.data == nullptr) return nullptr;

    Voice* voice = nullptr;
    for (uint16_t i = 0; i < soundSystem->voiceCount; ++i) {
        if ((soundSystem->voices[i].flags & VoiceAllocated) == 0) {
            voice = &soundSystem->voices[i];
            break;
        }
    }
    if (voice == nullptr) return nullptr;

    voice->flags |= VoiceAllocated;
    ++soundSystem->allocatedVoices;
    voice->owner = soundSystem;
    voice->sample = entry;
    if (frequency == 0) frequency = sample.rate;
    // A held voice stays held across reuse.
    voice->flags &= VoiceAllocated | VoiceHeld;
    voice->frequency = frequency;
    voice->volume = volume;
    if (pan == PanDefault)
        voice->pan = sample.channels == 1 ? 0 : -127;
    else
        voice->pan = pan;
    if (startFrame > frames - 1) startFrame = frames - 1;
    if (startPaused == 1) voice->flags |= VoicePaused;
    if (autoRelease == 1) voice->flags |= VoiceAutoRelease;
    ++entry->useCount;
    soundSystem->startVoice(voice, startFrame);
    return voice;
}
