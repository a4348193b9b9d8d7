#pragma once

#include <cstdint>

#include "audio/sample.h"

class SoundSystem;

// One registered sample of a sound system. Its address is the sample handle that voices are
// started with, so an entry never moves while the sound system lives.
struct SampleEntry {
    // A copy of sample that shares its data.
    SampleEntry(SoundSystem* entryOwner, const Sample& source) : owner(entryOwner), sample(source) {
        sample.flags |= SampleNotOwned;
    }

    SoundSystem* owner;
    Sample sample;          // shares the caller's data: SampleNotOwned is always set
    uint32_t useCount = 0;  // allocated voices started on this entry
};
