#include "audio/sample_entry.h"
#include "audio/sound_system.h"

bool SoundSystem::prepareSample(SampleEntry*) {
    return true;
}

SampleEntry* SoundSystem::sampleAt(uint32_t index) const {
    return static_cast<SampleEntry*>(samples[index]);
}

SampleEntry* SoundSystem::addSample(const Sample& sample) {
    if (sample.encoding != SampleEncodingPcm || sample.channels > 2) return nullptr;

    // Each entry is a block of its own: voices keep entry addresses, so entries never move,
    // however many samples are registered.
    SampleEntry* entry = NewObject<SampleEntry>(this, sample);
    if (entry == nullptr) return nullptr;
    if (Append(samples, static_cast<void*>(entry)) < 0) {
        DestroyObject(entry, DestroyAndFree);
        return nullptr;
    }

    if (!prepareSample(entry)) {
        RemoveAt(samples, samples.count - 1);
        DestroyObject(entry, DestroyAndFree);
        return nullptr;
    }
    return entry;
}
