// The gain and pan law: linear, each side falling from full to nothing across its far half of the
// pan range and staying at full over its near half.
#include "audio/software_sound_system.h"
#include "audio/voice_slot.h"

namespace {
constexpr int32_t PanLimit = 127;
constexpr int32_t VolumeFull = 255;
}  // namespace

void SoftwareSoundSystem::updateGains(VoiceSlot* slot) {
    int32_t volume = static_cast<int32_t>(renderMasterVolume) * slot->volume / VolumeFull;
    slot->effectiveVolume = static_cast<uint8_t>(volume);
    if (outputChannels == 1) {
        slot->leftGain = static_cast<uint8_t>(volume);
        slot->rightGain = 0;
    } else if (outputChannels == 2) {
        // A master pan of +-127 shifts every pan by +-255, fully to one side.
        int32_t pan = static_cast<int32_t>(renderPanSeparation) * slot->pan / PanLimit +
                      static_cast<int32_t>(renderMasterPan) * VolumeFull / PanLimit;
        if (pan < -PanLimit) pan = -PanLimit;
        if (pan > PanLimit) pan = PanLimit;
        slot->effectivePan = static_cast<int8_t>(pan);
        int32_t left = 2 * ((PanLimit - pan) * volume / VolumeFull);
        int32_t right = 2 * ((pan + PanLimit) * volume / VolumeFull);
        slot->leftGain = static_cast<uint8_t>(left < volume ? left : volume);
        slot->rightGain = static_cast<uint8_t>(right < volume ? right : volume);
    }
}

void SoftwareSoundSystem::updateAllGains() {
    if (slots == nullptr) return;
    for (uint16_t i = 0; i < voiceCount; ++i)
        if (slots[i].voice != nullptr) updateGains(&slots[i]);
}
