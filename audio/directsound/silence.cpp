/*
 * Fills ring buffers with silence before they play, taking the fill byte from an explicit sample
 * format or from the sound system's own output settings.
 */
#include "audio/directsound/direct_sound_system.h"

#include <cstring>

#include "memory/mem_fill.h"

namespace {
constexpr uint8_t Unsigned8Silence = 0x80;
constexpr uint16_t Unsigned16Silence = 0x8000;
}  // namespace

void DirectSoundSystem::fillSilence(uint16_t bits, uint32_t byteCount, SoundSystem* system,
                                    uint8_t* region) {
    if (bits == 16) {
        MemFill(region, 0, byteCount);
    } else if (bits == 8) {
        MemFill(region, Unsigned8Silence, byteCount);
    } else if (bits == 0) {
        // Signed output is silent at zero whatever the sample size.
        if (system->unsignedOutput == 0) {
            MemFill(region, 0, byteCount);
        } else if (system->outputBits == 8) {
            MemFill(region, Unsigned8Silence, byteCount);
        } else if (system->outputBits == 16) {
            // Whole samples only: an odd last byte stays as it is.
            for (uint32_t i = 0; i + 1 < byteCount; i += 2)
                std::memcpy(region + i, &Unsigned16Silence, 2);
        }
    }
}

void DirectSoundSystem::SilenceBuffer(uint32_t index) {
    LockedRange range;
    // A whole-ring lock ignores offset and bytes; the second part is filled too when the device
    // returns one.
    if (device->lock(index, 0, 0, true, &range) != LockStatus::Locked) return;
    fillSilence(0, range.firstBytes, this, range.first);
    if (range.secondBytes != 0) fillSilence(0, range.secondBytes, this, range.second);
    device->unlock(index, range);
}
