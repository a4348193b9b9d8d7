#pragma once

#include "audio/sound_system.h"

// The root sound system with voice operations that do nothing: it keeps its sample table, voice
// pool and rate callbacks and plays nothing.
class SilentSoundSystem : public SoundSystem {
public:
    void startVoice(Voice*, uint32_t) override {}
    void stopVoice(Voice*) override {}
    void setVoicePosition(Voice*, uint32_t) override {}
    uint32_t getVoicePosition(Voice*) override { return 0; }
};
