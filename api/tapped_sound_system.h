#pragma once
// A sound system whose every converted pass is counted and measured on its way out, so that the
// frame where each of the player's ticks fires is known exactly (rate callbacks fire between
// passes, at the count of frames written so far).
#include <cstdint>

#include "api/position_log.h"
#include "audio/converting_sound_system.h"
#include "audio/mixer.h"
#include "audio/output_gain.h"

#pragma pack(push, 4)  // as TickPosition
struct OutputTap {
    PositionLog log;
    uint64_t framesMixed = 0;  // frames converted since the sound system was opened
    // Where each pass's mix goes as well, before conversion, while not null: interleaved stereo
    // floats scaled as the conversion scales them, full scale 1, not clipped. Advanced per pass.
    float* floatOut = nullptr;

    // After a 16-bit stereo pass of frames frames was converted into the two regions.
    void take(uint8_t** outputs, uint32_t frames) {
        log.addPeaks(reinterpret_cast<const int16_t*>(outputs[0]),
                     reinterpret_cast<const int16_t*>(outputs[1]), frames);
        framesMixed += frames;
    }
};
#pragma pack(pop)

// Base is ConvertingSoundSystem (offline) or DirectSoundSystem (live).
template <class Base>
class TappedSoundSystem : public Base {
public:
    using Base::Base;

    void writeOutput(uint8_t** outputs, uint32_t count, uint32_t frames) override {
        if (tap.floatOut != nullptr) {
            const float gain = OutputGain(this->mixer->amplification, 16, this->voiceCount) / 32768;
            const auto* mix = reinterpret_cast<const float*>(this->mixer->buffer.data);
            for (uint32_t i = 0; i < frames * 2; ++i) *tap.floatOut++ = mix[i] * gain;
        }
        Base::writeOutput(outputs, count, frames);
        tap.take(outputs, frames);
    }

    OutputTap tap;
};
