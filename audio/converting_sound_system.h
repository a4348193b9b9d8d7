#pragma once

#include <cstdint>

#include "audio/software_sound_system.h"

// A software sound system whose output hands each mixed pass to the Mixer for conversion into
// the output format.
class ConvertingSoundSystem : public SoftwareSoundSystem {
public:
    ConvertingSoundSystem();
    ~ConvertingSoundSystem() override;

    // One region: the Mixer's convertInterleaved; more: its convertSplit, one region per channel
    // in turn. The samples are scaled for the size of the voice pool.
    void writeOutput(uint8_t** outputs, uint32_t count, uint32_t frames) override;
};
