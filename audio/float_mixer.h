#pragma once

#include "audio/mixer.h"

// The Mixer that sums voices in single-precision floats and picks its mixing and conversion
// routines from their tables once per call.
class FloatMixer : public Mixer {
public:
    FloatMixer() = default;

    // A sample format or output channel count without a routine, or a sample without data,
    // mixes nothing; the position still advances by frames x step.
    uint32_t* mixVoice(uint32_t* newPosition, float* target, VoiceSlot* slot, Sample* sample,
                       uint32_t frames, uint16_t outputChannels) override;
    // Output widths other than 8 and 16 bits write nothing.
    void convertInterleaved(uint8_t* output, uint32_t samples, uint16_t voices, uint16_t bits,
                            uint32_t unsignedOutput) override;
    // Writes nothing for a count of 0 or above 8 and for widths other than 8 and 16 bits.
    void convertSplit(uint8_t** outputs, uint32_t count, uint32_t samples, uint16_t voices,
                      uint16_t bits, uint32_t unsignedOutput) override;
    ~FloatMixer() override = default;
};
