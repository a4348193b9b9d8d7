#pragma once

#include <cstdint>

#include "audio/sample.h"

struct SampleEntry;

// The player's record of one module sample, built by the loader from the image's SampleInfoRecord
// and SampleHeader. The player owns the array of these records and writes into it (tunings).
struct SampleInfo {
    uint8_t defaultVolume;   // channel volume set when an instrument number selects this sample
    uint32_t tuning;         // current tuning; its meaning depends on the frequency mode
    uint32_t initialTuning;  // copied to tuning whenever the song is reset
    int8_t defaultPanning;   // handed to the channel panning when an instrument selects the sample
    int8_t relativeNote;     // semitones added to the played note
    Sample sample;           // the described, decoded sample data (in the image or owned)
    SampleEntry* sampleHandle;  // the sound system's entry; null when registration failed
};
